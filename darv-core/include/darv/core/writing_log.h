#pragma once

// What the report reads from the writing log: words by hour of day, the most productive
// three-hour stretch, and the streak of days that met the daily goal.

#include "darv/core/script.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace darv::core {

// For each hour 0 to 23, that hour's counter summed over all entries.
std::array<std::uint64_t, 24> hour_totals(const std::vector<WritingDay>& log);

// The first hour and one past the last hour with words of the best three-hour window, counted
// without wrapping (so the end may pass 23); none with fewer than 3 active days or 300 words.
std::optional<std::pair<std::uint64_t, std::uint64_t>>
best_writing_hours(const std::vector<WritingDay>& log);

// Runs of consecutive qualifying days: the one ending today or yesterday (0 when none does),
// and the longest seen.
struct WritingStreak {
    std::uint32_t current = 0;
    std::uint32_t longest = 0;

    bool operator==(const WritingStreak&) const = default;
};

// A day qualifies when its words reach `goal`, or are at least 1 when the goal is 0. Today's
// words come from the caller; other days count finish - start. Entries dated after today or not
// dated at all are ignored.
WritingStreak writing_streak(const std::vector<WritingDay>& log, std::int64_t today,
                             std::int64_t today_words, std::uint32_t goal);

} // namespace darv::core
