#pragma once

// Small pure helpers for lists: the heights of the side rail's scene rows, the non-empty parts
// of a line before they are joined, and the fuzzy match that ranks command-bar entries.

#include <darv/core/script.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app {

// One height per scene heading, in block order: 64 when its place (or, without one, the whole
// heading) reads right to left, 48 otherwise.
std::vector<float> side_panel_collect_row_heights(const std::vector<core::Block>& blocks);

// The texts that are present and not empty, in order.
std::vector<std::string> side_panel_collect_rows(std::optional<std::string_view> first,
                                                 std::optional<std::string_view> second,
                                                 std::optional<std::string_view> third);
std::vector<std::string> side_panel_collect_entries(std::span<const std::optional<std::string>> texts);

struct MatchResult {
    bool matched = false;
    std::uint32_t score = 0; // meaningless when not matched
    bool operator==(const MatchResult&) const = default;
};

// A greedy subsequence match by exact code point: white space in the query is skipped; each
// query character takes the first equal candidate character after the previous match. 20 for a
// match at the start, otherwise 25 right after the previous match or 10, plus 10 when it starts
// a word; minus the characters skipped, at most 10.
MatchResult fuzzy_match_score(std::string_view candidate, std::string_view query);

struct EntryScore {
    std::size_t position = 0;
    std::int64_t score = 0;
    bool operator==(const EntryScore&) const = default;
};

// An entry's score against a lower-case query: the label's (lower-cased) when it beats the
// keywords' score less 5, else the keywords' less 5; none when neither matches.
std::optional<EntryScore> command_entry_score(std::string_view label, std::string_view keywords,
                                              std::size_t position, std::string_view query);

} // namespace darv::app
