/*
 * Suggests ways to finish the block being typed, as a list with the byte range it applies to.
 * complete_suggestions checks that the caret stands at the end of a block that is not blank and
 * picks a source by block kind: heading parts, character names or fixed transitions. Each source
 * gathers candidates in order of preference, since the list is cut at max_suggestions, and passes
 * them through offer, which turns an empty list into nullopt. Nothing is kept between calls;
 * callers may pass ready lists of headings and names to spare a scan of the whole script.
 */
#include "darv/editor/completion.h"

#include "darv/editor/editor.h"

#include <darv/core/lang.h>
#include <darv/core/scene_labels.h>
#include <darv/core/text.h>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace darv::editor {
namespace {

using namespace std::string_view_literals;

// The first matching form wins, so "INT./EXT" must stand before "INT". In "INT./EXT. CAR" the
// shorter form would match too, its "." being a terminator, and "/EXT. CAR" would be read as the
// place.
constexpr std::array heading_prefix_forms = {
    "INT./EXT"sv, "INT/EXT"sv,        "I/E"sv,     "INT"sv,    "EXT"sv,
    "EST"sv,      "اندرونی/بیرونی"sv, "اندرونی"sv, "بیرونی"sv,
};
// The trailing space is part of the suggestion: once it is accepted, heading_prefix_end finds a
// whole prefix and the place can follow.
constexpr std::array english_prefixes = {"INT. "sv, "EXT. "sv, "INT./EXT. "sv, "I/E. "sv};
constexpr std::array urdu_prefixes = {"اندرونی۔ "sv, "بیرونی۔ "sv, "اندرونی/بیرونی۔ "sv};
// Listed in the order they are offered, after the times the script itself uses.
constexpr std::array english_times = {
    "DAY"sv,  "NIGHT"sv, "MORNING"sv,    "EVENING"sv, "AFTERNOON"sv,
    "DAWN"sv, "DUSK"sv,  "CONTINUOUS"sv, "LATER"sv,   "MOMENTS LATER"sv,
};
constexpr std::array urdu_times = {"دن"sv,    "رات"sv,   "صبح"sv,        "شام"sv,
                                   "دوپہر"sv, "مسلسل"sv, "کچھ دیر بعد"sv};
constexpr std::array transitions = {
    "CUT TO:"sv,       "FADE OUT."sv,      "FADE IN:"sv, "DISSOLVE TO:"sv, "SMASH CUT TO:"sv,
    "MATCH CUT TO:"sv, "FADE TO BLACK."sv, "کٹ:"sv,      "فیڈ آؤٹ۔"sv,
};
constexpr std::string_view urdu_full_stop = "۔";

bool is_ascii(std::string_view text) {
    // The cast is needed because char may be signed, and bytes of a multi-byte character would
    // then compare as negative.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The length of a space, "." or "۔" at `at`, or 0.
std::size_t prefix_terminator(std::string_view text, std::size_t at) {
    // Here at must not exceed text.size(), or substr throws. At the very end the rest is empty and
    // the result is 0, which ends the loop in heading_prefix_end.
    std::string_view rest = text.substr(at);
    if (!rest.empty() && (rest[0] == ' ' || rest[0] == '.')) {
        return 1;
    }
    return rest.starts_with(urdu_full_stop) ? urdu_full_stop.size() : 0;
}

// Offers candidates against typed text: case-insensitive prefixes, not what is already typed,
// no repeats, at most six.
std::vector<std::string> filter_candidates(const std::vector<std::string>& candidates,
                                           std::string_view typed) {
    std::string lowered_typed = core::to_lower_per_char(typed);
    // Trailing space is ignored when looking for a candidate that is already typed in full. For
    // "int." the candidate "INT. " adds nothing but a space and is dropped, while "INT./EXT. "
    // stays.
    std::string_view typed_trimmed = core::trim_white_space_end(lowered_typed);
    std::vector<std::string> offered;
    std::vector<std::string> offered_lower;
    for (const std::string& candidate : candidates) {
        std::string lowered = core::to_lower_per_char(candidate);
        if (!lowered.starts_with(lowered_typed) ||
            core::trim_white_space_end(lowered) == typed_trimmed ||
            std::find(offered_lower.begin(), offered_lower.end(), lowered) != offered_lower.end()) {
            continue;
        }
        offered.push_back(candidate);
        offered_lower.push_back(std::move(lowered));
        if (offered.size() == max_suggestions) {
            break;
        }
    }
    return offered;
}

// The range from start to end covers what was typed, and the suggestions hold that text as well as
// its continuation, so a suggestion stands for the whole range.
std::optional<CompletionList> offer(std::vector<std::string> suggestions, std::size_t block,
                                    std::size_t start, std::size_t end) {
    if (suggestions.empty()) {
        return std::nullopt;
    }
    return CompletionList{std::move(suggestions), block, start, end};
}

template <typename List>
void append_all(std::vector<std::string>& out, const List& list) {
    for (std::string_view item : list) {
        out.emplace_back(item);
    }
}

bool is_rtl(core::Direction d) {
    return d == core::Direction::Rtl;
}

std::string upper_trimmed(std::string_view text) {
    return core::to_upper(core::trim_white_space(text));
}

// Works in three stages, told apart by how much of the heading exists: without a prefix it offers
// prefixes, after a prefix it offers places, and after a separator it offers times. For "INT.
// HOUSE - " the prefix ends at 5 and the separator at 13, which is also the caret, so times are
// offered. The caret must be at the end of the text, as complete_suggestions checks; the substr
// lengths below depend on it.
std::optional<CompletionList> complete_heading(const core::Script& script, std::size_t block,
                                               std::size_t caret,
                                               const std::vector<std::size_t>* headings) {
    std::string_view t = script.blocks[block].text;
    core::Direction d = core::text_direction(t);
    std::optional<std::size_t> p = heading_prefix_end(t);
    if (!p) {
        std::vector<std::string> candidates;
        // Right-to-left text gets the Urdu prefixes alone; other text can match either list.
        if (!is_rtl(d)) {
            append_all(candidates, english_prefixes);
        }
        append_all(candidates, urdu_prefixes);
        return offer(filter_candidates(candidates, t), block, 0, caret);
    }

    // Places and times of the other headings written in the same direction.
    bool rtl = is_rtl(d);
    std::vector<std::string> places;
    std::vector<std::string> times;
    const std::size_t count = headings ? headings->size() : script.blocks.size();
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t i = headings ? (*headings)[n] : n;
        // A given list may hold indices past the end of the script; they are skipped, and the kind
        // is tested again below.
        if (i >= script.blocks.size())
            continue;
        const core::Block& other = script.blocks[i];
        if (i == block || other.kind != core::BlockKind::SceneHeading ||
            is_rtl(core::text_direction(other.text)) != rtl) {
            continue;
        }
        std::string_view s = other.text;
        std::optional<std::size_t> q = heading_prefix_end(s);
        if (!q) {
            continue;
        }
        std::optional<std::size_t> e = separator_end(s, *q);
        std::string place;
        if (!e) {
            place = upper_trimmed(s.substr(*q));
        } else {
            // Ends the place at the last dash before e, which is the dash of the separator itself,
            // so hyphens within a place survive. In "INT. A-B - DAY" k goes from 6 to 9, and the
            // trimmed place is "A-B".
            std::size_t k = *q;
            for (std::size_t j = *q; j < *e; ++j) {
                if (s[j] == '-' || s.substr(j).starts_with("–")) {
                    k = j;
                }
            }
            place = upper_trimmed(s.substr(*q, k - *q));
            std::string time = upper_trimmed(s.substr(*e));
            if (!time.empty()) {
                times.push_back(std::move(time));
            }
        }
        if (!place.empty()) {
            places.push_back(std::move(place));
        }
    }

    std::vector<std::string> time_candidates = times;
    if (rtl) {
        append_all(time_candidates, urdu_times);
    } else {
        append_all(time_candidates, english_times);
    }
    std::optional<std::size_t> e = separator_end(t, *p);
    // Nothing is typed after the separator yet, so there is no text to match: the first distinct
    // times are offered with an empty range at the caret.
    if (e && *e == caret) {
        std::vector<std::string> offered;
        for (std::string& time : time_candidates) {
            if (std::find(offered.begin(), offered.end(), time) == offered.end()) {
                offered.push_back(std::move(time));
                if (offered.size() == max_suggestions) {
                    break;
                }
            }
        }
        return offer(std::move(offered), block, caret, caret);
    }
    if (e) {
        return offer(filter_candidates(time_candidates, t.substr(*e, caret - *e)), block, *e,
                     caret);
    }
    std::string_view typed = t.substr(*p, caret - *p);
    // With no letter of the place typed, every known place would match, so none is offered.
    if (core::trim_white_space(typed).empty()) {
        return std::nullopt;
    }
    // The added separator leads on to the times: after accepting, separator_end equals the caret.
    // It also keeps a place that is typed in full on offer, since "HOUSE - " still differs from
    // "HOUSE".
    for (std::string& place : places) {
        place += " - ";
    }
    return offer(filter_candidates(places, typed), block, *p, caret);
}

std::optional<CompletionList> complete_name(const core::Script& script, std::size_t block,
                                            std::size_t caret,
                                            std::span<const std::string> other_names,
                                            const std::vector<std::string>* ranked_names) {
    // Names from the script come first and so win the limited slots; a name repeated in
    // other_names is dropped by filter_candidates.
    std::vector<std::string> candidates =
        ranked_names ? *ranked_names : ranked_character_names(script, block);
    for (const std::string& name : other_names) {
        candidates.push_back(core::to_upper(core::trim_white_space(name)));
    }
    // Leading space is skipped for matching, yet the range still starts at 0, so it is covered by
    // the suggestion.
    std::string_view typed = core::trim_white_space_start(script.blocks[block].text);
    return offer(filter_candidates(candidates, typed), block, 0, caret);
}

} // namespace

std::optional<std::size_t> heading_prefix_end(std::string_view text) {
    for (std::string_view form : heading_prefix_forms) {
        // ASCII forms match ignoring ASCII case only, so the offset found is one of `text`
        // itself even when other characters change length when upper-cased.
        bool starts =
            text.size() > form.size() &&
            (is_ascii(form) ? core::ascii_eq_ignore_case(text.substr(0, form.size()), form)
                            : text.starts_with(form));
        // A form must be followed by a terminator, so "INTERIOR" is not taken for "INT". A bare
        // "INT" is no prefix yet either, and still gets prefix suggestions.
        if (!starts || prefix_terminator(text, form.size()) == 0) {
            continue;
        }
        std::size_t end = form.size();
        // Takes in the whole run of spaces and stops: "INT.  HOUSE" gives 6, the first byte of the
        // place.
        while (std::size_t step = prefix_terminator(text, end)) {
            end += step;
        }
        return end;
    }
    return std::nullopt;
}

std::optional<std::size_t> separator_end(std::string_view text, std::size_t from) {
    if (from > text.size()) {
        return std::nullopt;
    }
    std::optional<std::size_t> best;
    std::size_t best_start = std::string_view::npos;
    // The earliest separator wins, whichever dash it has. In "A – B - C" the hyphen is found
    // first, at 7, then the en dash at 1 replaces it; the result is 6, as " – " takes five bytes
    // in UTF-8.
    for (std::string_view separator : {" - "sv, " – "sv}) {
        std::size_t at = text.find(separator, from);
        if (at != std::string_view::npos && at < best_start) {
            best_start = at;
            best = at + separator.size();
        }
    }
    return best;
}

// Ranks names by number of cues, most first, and equal ones by where they first appear. Spellings
// that differ in case count as one: cues "Anna", "BOB" and "ANNA" give ANNA, then BOB. The block
// in except is left out, so a name half typed there is not suggested to itself.
std::vector<std::string> ranked_character_names(const core::Script& script, std::size_t except,
                                                const std::vector<std::size_t>* cues) {
    struct Count {
        std::string name;
        std::size_t cues = 0;
        std::size_t first = 0;
    };
    std::vector<Count> counts;
    std::unordered_map<std::string, std::size_t> index;
    // The same names written the same way thousands of times are upper-cased once.
    std::unordered_map<std::string_view, std::size_t> index_of_key;
    const std::size_t count = cues ? cues->size() : script.blocks.size();
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t i = cues ? (*cues)[n] : n;
        if (i >= script.blocks.size()) {
            continue;
        }
        const core::Block& other = script.blocks[i];
        if (i == except || other.kind != core::BlockKind::Character) {
            continue;
        }
        std::string_view key = core::character_key(other.text);
        if (key.empty()) {
            continue;
        }
        auto known = index_of_key.find(key);
        if (known == index_of_key.end()) {
            std::string name = core::to_upper(key);
            // The map copies name as its key, so the move into counts below is harmless. The
            // stored index is counts.size() before the push, which is where the new entry lands;
            // it starts at 0 cues because the increment after the lookup counts this one too.
            auto [it, added] = index.try_emplace(name, counts.size());
            if (added) {
                counts.push_back({std::move(name), 0, i});
            }
            known = index_of_key.emplace(key, it->second).first;
        }
        ++counts[known->second].cues;
    }
    std::stable_sort(counts.begin(), counts.end(), [](const Count& a, const Count& b) {
        return a.cues != b.cues ? a.cues > b.cues : a.first < b.first;
    });
    std::vector<std::string> names;
    names.reserve(counts.size());
    for (Count& c : counts) {
        names.push_back(std::move(c.name));
    }
    return names;
}

std::optional<CompletionList> complete_suggestions(const Editor& editor, std::size_t block,
                                                   std::size_t caret,
                                                   std::span<const std::string> other_names,
                                                   const std::vector<std::size_t>* headings,
                                                   const std::vector<std::string>* ranked_names) {
    const core::Script& script = editor.script();
    if (block >= script.blocks.size()) {
        return std::nullopt;
    }
    const core::Block& current = script.blocks[block];
    // Suggestions extend the end of the text, so a caret inside it gets none, and neither does a
    // blank block.
    if (caret != current.text.size() || core::trim_white_space(current.text).empty()) {
        return std::nullopt;
    }
    switch (current.kind) {
    case core::BlockKind::SceneHeading:
        return complete_heading(script, block, caret, headings);
    case core::BlockKind::Character:
        return complete_name(script, block, caret, other_names, ranked_names);
    case core::BlockKind::Transition: {
        std::vector<std::string> candidates;
        append_all(candidates, transitions);
        return offer(filter_candidates(candidates, current.text), block, 0, caret);
    }
    default:
        return std::nullopt;
    }
}

} // namespace darv::editor
