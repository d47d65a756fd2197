/*
 * Derives writing habits from a log of days: words per hour of the day, the best stretch of hours,
 * and the current and longest streak. The hour functions add all days together, and the best
 * stretch needs enough data to give an answer. The streak judges each day against a goal, taking
 * today's count from the caller and not from the log.
 */
#include "darv/core/writing_log.h"

#include "darv/core/date.h"

#include <algorithm>
#include <limits>

namespace darv::core {

std::array<std::uint64_t, 24> hour_totals(const std::vector<WritingDay>& log) {
    std::array<std::uint64_t, 24> totals{};
    for (const WritingDay& day : log) {
        for (std::size_t h = 0; h < 24; ++h) {
            totals[h] += day.hours[h];
        }
    }
    return totals;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>>
best_writing_hours(const std::vector<WritingDay>& log) {
    std::size_t active = std::count_if(log.begin(), log.end(), [](const WritingDay& d) {
        return std::any_of(d.hours.begin(), d.hours.end(), [](std::uint32_t h) { return h > 0; });
    });
    if (active < 3) {
        return std::nullopt;
    }
    std::array<std::uint64_t, 24> totals = hour_totals(log);
    std::uint64_t sum = 0;
    for (std::uint64_t t : totals) {
        sum += t;
    }
    if (sum < 300) {
        return std::nullopt;
    }
    std::size_t best = 0;
    std::uint64_t best_sum = 0;
    for (std::size_t s = 0; s < 24; ++s) {
        std::uint64_t w = totals[s] + totals[(s + 1) % 24] + totals[(s + 2) % 24];
        // Strictly greater keeps the earliest start on a tie. If only hour 9 has words, starts 7,
        // 8 and 9 tie and 7 wins.
        if (s == 0 || w > best_sum) {
            best = s;
            best_sum = w;
        }
    }
    std::optional<std::uint64_t> first;
    std::uint64_t last = 0;
    // Trims empty hours off both ends, while one in the middle stays. Hours are not reduced below
    // 24 here, so words at 23 and 0 alone give {23, 25}, with an exclusive end.
    for (std::uint64_t h = best; h < best + 3; ++h) {
        if (totals[h % 24] != 0) {
            if (!first) {
                first = h;
            }
            last = h;
        }
    }
    // The window with the greatest sum holds words, since the sum of all hours is positive.
    return std::pair{*first, last + 1};
}

WritingStreak writing_streak(const std::vector<WritingDay>& log, std::int64_t today,
                             std::int64_t today_words, std::uint32_t goal) {
    auto qualifies = [goal](std::int64_t words) {
        return goal == 0 ? words >= 1 : words >= std::int64_t(goal);
    };

    // 1. Collect the qualifying days.
    std::vector<std::int64_t> days;
    for (const WritingDay& entry : log) {
        std::optional<std::int64_t> day = parse_iso_date(entry.day);
        if (!day || *day > today) {
            continue;
        }
        // Signed subtraction lets a day that ended with fewer words go negative and fail the goal.
        std::int64_t words =
            *day == today ? today_words : std::int64_t(entry.finish) - std::int64_t(entry.start);
        if (qualifies(words)) {
            days.push_back(*day);
        }
    }
    if (qualifies(today_words) && std::find(days.begin(), days.end(), today) == days.end()) {
        days.push_back(today);
    }
    std::sort(days.begin(), days.end());
    // A repeated day would fail the next-day test below and reset the run to 1.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    if (days.empty()) {
        return {};
    }

    // 2. Walk the runs of consecutive days.
    WritingStreak streak;
    // After the loop this holds the run ending at the last day. Days 10, 11 and 13 give runs 1, 2
    // and 1, so longest is 2; with today at 14, current is 1.
    std::uint32_t run = 0;
    for (std::size_t i = 0; i < days.size(); ++i) {
        bool follows = i > 0 && days[i - 1] < std::numeric_limits<std::int64_t>::max() &&
                       days[i] == days[i - 1] + 1;
        run = follows ? run + 1 : 1;
        streak.longest = std::max(streak.longest, run);
    }
    // The run that ends at the last day is current unless it ended before yesterday.
    bool recent = today == std::numeric_limits<std::int64_t>::min() || days.back() >= today - 1;
    streak.current = recent ? run : 0;
    return streak;
}

} // namespace darv::core
