#pragma once

// Searching a script's blocks for a text. Matches are byte ranges of the stored block texts, in
// block order and never overlapping. With match case off both sides are lower-cased character
// by character with the full Unicode mapping (U+0130 becomes "i" and U+0307); a match then only
// starts and ends on whole source characters.

#include "darv/core/script.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace darv::editor {

struct FindMatch {
    std::size_t block = 0;
    std::size_t start = 0;
    std::size_t end = 0;

    bool operator==(const FindMatch&) const = default;
};

// Which blocks a search visits, by element kind. Transitions are searched only under All.
enum class KindFilter : std::uint8_t {
    All = 0,
    Dialogue = 1, // parenthetical, dialogue, lyric
    Action = 2,   // action, shot, centered
    Headings = 3, // scene heading
    Names = 4,    // character cue
};

struct FindOptions {
    bool whole_words = false;
    bool match_case = false;
    KindFilter filter = KindFilter::All;

    bool operator==(const FindOptions&) const = default;
};

// Whether the block kind is searched under the filter.
bool filter_accepts(KindFilter filter, core::BlockKind kind);

// Letters, numbers and the Arabic combining marks that belong to a word.
bool is_word_char(char32_t c);

// True when `whole_words` is off, or when no word character touches [start, end) on either side.
bool whole_word_at(std::string_view text, std::size_t start, std::size_t end, bool whole_words);

// Every occurrence of the query; none for an empty query.
std::vector<FindMatch> find_matches(const core::Script& script, std::string_view query,
                                    const FindOptions& options);

// The replacement in the case pattern of the matched text: all capitals, capitalised, or lower.
std::string adapt_case(std::string_view matched, std::string_view replacement);

} // namespace darv::editor
