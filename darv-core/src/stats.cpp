/*
 * Gathers speeches, characters, scene cards and places by walking the script's blocks in order. A
 * character cue opens a speech, parentheticals, dialogue and lyrics keep it open, and other blocks
 * close it. Names are grouped by upper-cased cue key but reported as first written. Results refer
 * back to blocks by index, so they hold only until blocks are added or removed.
 */
#include "darv/core/stats.h"

#include "darv/core/heading.h"
#include "darv/core/scene_card.h"
#include "darv/core/scene_labels.h"
#include "darv/core/text.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace darv::core {

namespace {

bool is_speech_line(BlockKind kind) {
    return kind == BlockKind::Parenthetical || kind == BlockKind::Dialogue ||
           kind == BlockKind::Lyric;
}

// Calls `take(index, is_cue)` for each block the named character speaks, in order.
template <typename Take>
void walk_speeches(const Script& script, std::string_view name, Take take) {
    // The wanted name is upper-cased but not reduced, so it must be a bare name: "ALI (V.O.)"
    // would match no cue.
    std::string wanted = to_upper(name);
    bool in = false;
    for (std::size_t i = 0; i < script.blocks.size(); ++i) {
        const Block& b = script.blocks[i];
        if (b.kind == BlockKind::Character) {
            in = to_upper(character_key(b.text)) == wanted;
            if (in) {
                take(i, true);
            }
        } else if (is_speech_line(b.kind)) {
            if (in) {
                take(i, false);
            }
        } else {
            in = false;
        }
    }
}

} // namespace

// Compares the names as given; a cue extension is not stripped first.
bool same_character(std::string_view a, std::string_view b) {
    return upper_eq(a, b);
}

namespace {

// words_of receives a block index and is asked only for dialogue and lyrics inside a running
// speech, which lets callers supply counts they already hold.
template <typename WordsOf>
std::vector<CharacterStat> collect_characters_with(const Script& script, WordsOf words_of) {
    std::vector<CharacterStat> out;
    // Each name's entry by its upper-cased form, and by the name as written: a long script
    // writes the same few names thousands of times, and each spelling is upper-cased once.
    std::unordered_map<std::string, std::size_t> entry_of_upper;
    // The keys are views into the script's own text, which outlives this map.
    std::unordered_map<std::string_view, std::size_t> entry_of_key;
    std::optional<std::size_t> speaking; // entry whose speech is running
    for (std::size_t i = 0; i < script.blocks.size(); ++i) {
        const Block& b = script.blocks[i];
        if (b.kind == BlockKind::Character) {
            // Closing the old speech before the empty-name check keeps lines under a nameless cue
            // from being credited to the previous speaker.
            speaking.reset();
            std::string_view key = character_key(b.text);
            if (key.empty()) {
                continue;
            }
            std::size_t entry = 0;
            if (auto known = entry_of_key.find(key); known != entry_of_key.end()) {
                entry = known->second;
            } else {
                // out.size() is the index a new entry is about to take. If "Ali" is entry 0, a
                // later "ALI" misses the first map, finds 0 here and is then remembered under its
                // own spelling.
                auto [found, added] = entry_of_upper.try_emplace(to_upper(key), out.size());
                entry = found->second;
                if (added) {
                    out.push_back({std::string(key), {}, 0, 0});
                }
                entry_of_key.emplace(key, entry);
            }
            out[entry].cues.push_back(i);
            // Speeches count cues, so a cue with no lines after it still counts.
            out[entry].speeches += 1;
            speaking = entry;
        } else if (b.kind == BlockKind::Dialogue || b.kind == BlockKind::Lyric) {
            if (speaking) {
                out[*speaking].words += words_of(i);
            }
        } else if (b.kind != BlockKind::Parenthetical) {
            // A parenthetical neither adds words nor ends the speech, while action, a heading or a
            // similar block ends it.
            speaking.reset();
        }
    }
    // Most speeches come first, then most words. The stable sort leaves full ties in order of
    // first appearance.
    std::stable_sort(out.begin(), out.end(), [](const CharacterStat& a, const CharacterStat& b) {
        if (a.speeches != b.speeches) {
            return a.speeches > b.speeches;
        }
        return a.words > b.words;
    });
    return out;
}

} // namespace

std::vector<CharacterStat> collect_characters(const Script& script) {
    return collect_characters_with(
        script, [&](std::size_t block) { return word_count(script.blocks[block].text); });
}

// Takes word counts already made, indexed by block. Blocks past the end of the list are counted
// from their text, but a stale entry would be used as it stands, so the list must match the
// script.
std::vector<CharacterStat> collect_characters(const Script& script,
                                              const std::vector<std::uint64_t>& block_words) {
    return collect_characters_with(script, [&](std::size_t block) {
        return block < block_words.size() ? block_words[block]
                                          : word_count(script.blocks[block].text);
    });
}

std::vector<std::size_t> character_block_indices(const Script& script, std::string_view name) {
    std::vector<std::size_t> out;
    walk_speeches(script, name, [&](std::size_t i, bool) { out.push_back(i); });
    return out;
}

std::vector<Speech> character_speeches(const Script& script, std::string_view name) {
    std::vector<Speech> out;
    walk_speeches(script, name, [&](std::size_t i, bool is_cue) {
        if (is_cue) {
            out.push_back({i, {}});
        } else {
            // A cue is always reported before its lines, so out has a last element here.
            out.back().lines.push_back({script.blocks[i].kind, script.blocks[i].text});
        }
    });
    return out;
}

SceneCard scene_card(const Script& script, std::size_t heading, std::size_t end) {
    SceneCard card{heading, {}, {}};
    std::vector<std::string> upper_names; // the card's characters, upper-cased
    // The heading itself is skipped, and end is exclusive and clamped to the script.
    for (std::size_t i = heading + 1; i < std::min(end, script.blocks.size()); ++i) {
        const Block& b = script.blocks[i];
        // A blank action leaves the summary empty, so the next action gets its turn.
        if (b.kind == BlockKind::Action && card.summary.empty()) {
            card.summary = std::string(trim_white_space(b.text));
        } else if (b.kind == BlockKind::Character) {
            std::string_view key = character_key(b.text);
            if (key.empty()) {
                continue;
            }
            std::string upper = to_upper(key);
            // Keeps the first spelling of each name in order of appearance.
            if (std::find(upper_names.begin(), upper_names.end(), upper) == upper_names.end()) {
                card.characters.emplace_back(key);
                upper_names.push_back(std::move(upper));
            }
        }
    }
    return card;
}

std::vector<SceneCard> scene_cards(const Script& script) {
    std::vector<std::size_t> headings;
    for (std::size_t i = 0; i < script.blocks.size(); ++i)
        if (script.blocks[i].kind == BlockKind::SceneHeading)
            headings.push_back(i);
    std::vector<SceneCard> out;
    out.reserve(headings.size());
    // A scene runs up to the next heading, the last one to the end of the script. Blocks before
    // the first heading belong to no card.
    for (std::size_t k = 0; k < headings.size(); ++k)
        out.push_back(scene_card(script, headings[k],
                                 k + 1 < headings.size() ? headings[k + 1] : script.blocks.size()));
    return out;
}

std::vector<PlaceStat> collect_places(const Script& script) {
    std::vector<PlaceStat> out;
    // Each place's entry in `out` by its name: a script of thousands of places would otherwise
    // search every place found so far for each heading.
    std::unordered_map<std::string, std::size_t> entry_of;
    for (std::size_t i = 0; i < script.blocks.size(); ++i) {
        const Block& b = script.blocks[i];
        if (b.kind != BlockKind::SceneHeading) {
            continue;
        }
        std::optional<std::string> place = heading_place(b.text);
        if (!place) {
            continue;
        }
        // The map copies the name as its key, so the original can still be moved into the new
        // entry below. Places merge only when heading_place gives identical text.
        const auto [found, is_new] = entry_of.try_emplace(*place, out.size());
        if (is_new) {
            out.push_back({std::move(*place), {i}});
        } else {
            out[found->second].scenes.push_back(i);
        }
    }
    // Places with equally many scenes stay in the order they first appear.
    std::stable_sort(out.begin(), out.end(), [](const PlaceStat& a, const PlaceStat& b) {
        return a.scenes.size() > b.scenes.size();
    });
    return out;
}

} // namespace darv::core
