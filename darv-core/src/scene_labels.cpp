/*
 * Derives labels and marks from the order of a script's blocks: scene labels that respect locked
 * numbers, flags for a speaker who carries on, and word counts. Nothing is stored in the script,
 * so results are worked out afresh on each call. Cue names are first reduced to a bare key, which
 * is what makes two cues comparable.
 */
#include "darv/core/scene_labels.h"

#include "darv/core/script.h"
#include "darv/core/text.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace darv::core {

std::string_view character_key(std::string_view cue) {
    // Without a parenthesis find returns npos, and the min turns that into the whole cue. "ALI
    // (V.O.)" and "ALI ^" both give "ALI". The result is a view into the cue.
    std::string_view key = cue.substr(0, std::min(cue.find('('), cue.size()));
    key = trim_white_space(key);
    while (!key.empty() && key.back() == '^') {
        key.remove_suffix(1);
    }
    return trim_white_space(key);
}

std::string next_scene_label(std::string_view label) {
    std::string out(label);
    // "12" becomes "12A" and "12A" becomes "12B". After Z another letter is added, so "12Z"
    // becomes "12ZA".
    if (!out.empty() && out.back() >= 'A' && out.back() <= 'Y') {
        out.back() = char(out.back() + 1);
    } else {
        out.push_back('A');
    }
    return out;
}

std::string scene_letters(std::uint64_t n) {
    std::string reversed;
    while (n > 0) {
        // The decrement makes the letters run without a zero digit: 26 is Z and 27 is AA. For 28,
        // 27 % 26 gives B and leaves 1, which gives A, so the reversed "BA" is returned as "AB".
        --n;
        reversed.push_back(char('A' + n % 26));
        n /= 26;
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

std::vector<std::string> scene_labels(const Script& script) {
    std::vector<const Block*> headings;
    for (const Block& b : script.blocks) {
        if (b.kind == BlockKind::SceneHeading) {
            headings.push_back(&b);
        }
    }
    std::vector<std::string> labels;
    labels.reserve(headings.size());
    if (!script.has_locked_scene_numbers()) {
        for (std::size_t i = 0; i < headings.size(); ++i) {
            labels.push_back(std::to_string(i + 1));
        }
        return labels;
    }

    // 1. Accept each non-empty lock at its first heading only.
    std::unordered_set<std::string_view> seen;
    std::vector<std::optional<std::string_view>> accepted(headings.size());
    std::optional<std::string_view> first;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const auto& number = headings[i]->scene_number;
        // The insert comes last so that empty labels are never recorded. A repeated lock stays
        // unaccepted, and its heading gets a derived label like an unlocked one.
        if (number && !number->empty() && seen.insert(*number).second) {
            accepted[i] = *number;
            if (!first) {
                first = *number;
            }
        }
    }
    std::string first_label(first.value_or("1"));

    // 2. Walk the headings, deriving unlocked labels from the one before, or from the first lock.
    std::optional<std::string> previous;
    std::uint64_t lead = 0;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        std::string label;
        if (accepted[i]) {
            label = std::string(*accepted[i]);
        } else if (previous) {
            label = next_scene_label(*previous);
        } else {
            // Headings ahead of the first lock take letters in front of it: with "5" locked on the
            // third heading the labels are A5, B5, 5.
            label = scene_letters(++lead) + first_label;
        }
        // While no lock has been reached, previous must stay empty; otherwise the second leading
        // heading would become A5A instead of B5.
        if (previous || accepted[i]) {
            previous = label;
        }
        labels.push_back(std::move(label));
    }
    return labels;
}

std::vector<bool> continued_flags(const Script& script) {
    return continued_flags(script, 0, script.blocks.size());
}

// Flags are indexed from first, not from the script's start. The scan knows no speaker before
// first, so a range should begin where earlier cues do not matter, such as at a scene heading.
std::vector<bool> continued_flags(const Script& script, std::size_t first, std::size_t end) {
    // Clamping end before first keeps end - first from wrapping below zero.
    end = std::min(end, script.blocks.size());
    first = std::min(first, end);
    std::vector<bool> flags(end - first, false);
    if (!script.settings.auto_continued) {
        return flags;
    }
    std::optional<std::string_view> previous;
    bool run = true;
    for (std::size_t i = first; i < end; ++i) {
        const Block& b = script.blocks[i];
        switch (b.kind) {
        case BlockKind::SceneHeading:
            previous.reset();
            run = true;
            break;
        case BlockKind::Transition:
        case BlockKind::Shot:
        case BlockKind::Centered:
            // These blocks break the run, while action between two cues by the same speaker does
            // not.
            run = false;
            break;
        case BlockKind::Action:
        case BlockKind::Parenthetical:
        case BlockKind::Dialogue:
        case BlockKind::Lyric:
            break;
        case BlockKind::Character: {
            std::string_view key = character_key(b.text);
            // A cue with its own parenthesis or a dual cue is not flagged, yet it still becomes
            // the speaker the next cue is compared with.
            flags[i - first] = run && previous && b.text.find('(') == std::string::npos && !b.dual &&
                       ascii_eq_ignore_case(key, *previous);
            previous = key;
            run = true;
            break;
        }
        }
    }
    return flags;
}

std::uint64_t word_count(std::string_view text) {
    std::uint64_t count = 0;
    bool in_word = false;
    for (std::size_t i = 0; i < text.size();) {
        DecodedChar d = decode_utf8(text, i);
        bool space = is_white_space(d.code_point);
        if (!space && !in_word) {
            // Only the step from white space into a word counts, so " a  b " gives 2.
            ++count;
        }
        in_word = !space;
        i += d.length;
    }
    return count;
}

std::uint64_t script_word_count(const Script& script) {
    std::uint64_t total = 0;
    for (const Block& b : script.blocks) {
        total += word_count(b.text);
    }
    return total;
}

} // namespace darv::core
