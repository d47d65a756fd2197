#pragma once

// Emphasis marks kept in step with edits of their text, and style runs cut from them. Every
// operation is pure and accepts any mark list: overlapping marks, marks with several flags and
// marks reaching past the end of the text.

#include "darv/core/script.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace darv::core {

// A style run has the shape of a mark. Run lists made here cover the text from 0 to its length
// in order, without gaps; plain stretches are runs with no flag.
using Run = Mark;

// Which of the three flags an operation looks at or changes.
using EmphasisFlags = Emphasis;

// Text typed at the end of an emphasised stretch joins it; text typed at its start does not; an
// empty mark lying exactly at the insertion point grows over the inserted text.
std::vector<Mark> marks_after_insert(const std::vector<Mark>& marks, std::uint64_t position,
                                     std::uint64_t length);

// Marks moved for the bytes [start, end) removed; marks left empty are dropped.
std::vector<Mark> marks_after_delete(const std::vector<Mark>& marks, std::uint64_t start,
                                     std::uint64_t end);

// The marks of the text before `position`, and those of the text after it counted from 0.
std::pair<std::vector<Mark>, std::vector<Mark>> split_marks_at(const std::vector<Mark>& marks,
                                                               std::uint64_t position);

// The first list followed by the second with `shift` added to every offset.
std::vector<Mark> marks_concat(const std::vector<Mark>& first, const std::vector<Mark>& second,
                               std::uint64_t shift);

// One run per pair of neighbouring boundaries, with the combined flags of the marks over it.
std::vector<Run> emphasis_runs(const std::vector<std::uint64_t>& boundaries,
                               const std::vector<Mark>& marks);

// The run list of a text of `length` bytes, also cut at `start` and `end`.
std::vector<Run> runs_in_range(std::uint64_t length, const std::vector<Mark>& marks,
                               std::uint64_t start, std::uint64_t end);

// The style runs of a text: runs cut at every mark boundary, equal neighbours joined.
std::vector<Run> merge_marks(std::uint64_t length, const std::vector<Mark>& marks);

// Whether every run inside [start, end) carries every wanted flag; false for an empty range.
bool range_has_emphasis(const std::vector<Mark>& marks, std::uint64_t length, std::uint64_t start,
                        std::uint64_t end, EmphasisFlags wanted);

// The marks with the chosen flags set to `value` over [start, end), in normal form: one flag per
// mark, maximal per flag, ordered by start then end, bold before italic before underline.
std::vector<Mark> set_emphasis(const std::vector<Mark>& marks, std::uint64_t length,
                               std::uint64_t start, std::uint64_t end, EmphasisFlags which,
                               bool value);

} // namespace darv::core
