#pragma once

// The writing card of the report: today's words against the daily goal, the goal choice and the
// sprint, the last two weeks as bars, the streak of writing days and the hours the writer writes
// most. Everything is read afresh from the writing log and the live word count; nothing is kept.

#include <darv/core/script.h>
#include <darv/ui/ui.h>

#include <array>
#include <cstdint>
#include <vector>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

// Words written today: the total words less the `start` of today's log entry (negative when
// more was deleted than written); 0 while the log has no entry for today.
std::int64_t words_today(const App& app, std::int64_t today);

// What colours a chart bar or an hour cell.
enum class BarTone : std::uint8_t { Accent, Faint, Border };

struct ChartBar {
    std::int64_t day = 0; // day number
    std::int64_t words = 0;
    float height = 2; // of the 44-px bar area, at least 2
    BarTone tone = BarTone::Border;
    bool operator==(const ChartBar&) const = default;
};
// The fourteen days ending today, oldest first.
std::array<ChartBar, 14> chart_bars(const std::vector<core::WritingDay>& log, std::int64_t today,
                                    std::int64_t today_words, std::uint32_t goal);

struct HourCell {
    BarTone tone = BarTone::Border; // Border for an hour without words
    float opacity = 1;
    bool operator==(const HourCell&) const = default;
};
// One cell per hour 0 to 23.
std::array<HourCell, 24> hour_cells(const std::vector<core::WritingDay>& log);

ui::Element writing_card(const App& app, ui::Instant now, std::int64_t today);

} // namespace darv::app::panels
