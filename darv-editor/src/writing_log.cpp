#include "darv/editor/writing_log.h"

#include "darv/editor/editor.h"

#include <algorithm>
#include <limits>

namespace darv::editor {
namespace {

constexpr std::uint64_t max_total = std::numeric_limits<std::uint32_t>::max();

} // namespace

void Editor::log_writing(std::string_view day, std::size_t hour, std::uint64_t extra) {
    std::uint64_t sum = std::min(word_count(), max_total) + std::min(extra, max_total);
    auto total = static_cast<std::uint32_t>(std::min(sum, max_total));

    // One entry per day, in day order: a day that already has an entry is updated in place
    // (also when the clock was set back to it), and a new day is inserted where it belongs.
    std::vector<core::WritingDay>& log = m_script.writing;
    auto it = std::find_if(log.begin(), log.end(),
                           [&](const core::WritingDay& entry) { return entry.day == day; });
    if (it != log.end()) {
        std::uint32_t high_water = it->words();
        if (hour < it->hours.size() && total > high_water) {
            std::uint32_t& counter = it->hours[hour];
            std::uint64_t grown = std::uint64_t{counter} + (total - high_water);
            counter = static_cast<std::uint32_t>(std::min(grown, max_total));
        }
        it->finish = total;
        return;
    }
    core::WritingDay entry;
    entry.day = std::string(day);
    entry.start = total;
    entry.finish = total;
    auto place = std::find_if(log.begin(), log.end(),
                              [&](const core::WritingDay& other) { return other.day > day; });
    log.insert(place, std::move(entry));
}

void Editor::shift_writing_counts(std::string_view day, std::int64_t delta) {
    shift_counts(m_script.writing, day, delta);
}

void shift_counts(std::vector<core::WritingDay>& log, std::string_view day, std::int64_t delta) {
    // Recording updates or inserts any day, not only the newest, so the day is looked up.
    auto it = std::find_if(log.begin(), log.end(),
                           [&](const core::WritingDay& entry) { return entry.day == day; });
    if (it == log.end()) {
        return;
    }
    auto shift = [delta](std::uint32_t value) {
        std::int64_t moved = std::int64_t{value} + delta;
        return static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(moved, 0, static_cast<std::int64_t>(max_total)));
    };
    it->start = shift(it->start);
    it->finish = shift(it->finish);
}

} // namespace darv::editor
