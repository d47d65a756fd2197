#pragma once

// The report's production sections: the two share cards (interior and exterior, day and night),
// the Cast table, the Scene notes, the Scene breakdown table and the cast across a serial. Each
// is rebuilt from the breakdown on every view rebuild; the figures behind them are pure
// functions so that a script without scenes, pages or words gives defined values.

#include "panels/breakdown.h"

#include <darv/core/script.h>
#include <darv/ui/ui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace darv::app::panels {

// One class of a share card: its label, its pages and its colour.
struct ShareClass {
    std::string label;
    float pages = 0;
    ui::Color colour;
};

// The four interior/exterior classes and the three day/night classes of the breakdown.
std::vector<ShareClass> int_ext_classes(bool urdu, const BreakdownData& data);
std::vector<ShareClass> day_night_classes(bool urdu, const BreakdownData& data);

// For each class with pages above 0, its bar segment's fill portion (1 to 65535) and its share
// in percent; the total counts as 2^-23 when it is not above that.
struct ShareFigure {
    std::size_t cls = 0;
    std::uint16_t portion = 1;
    std::uint64_t percent = 0;
    bool operator==(const ShareFigure&) const = default;
};
std::vector<ShareFigure> share_figures(const std::vector<ShareClass>& classes);

// A cast row's share of all spoken words in percent (rounded half up) and its bar weight (1 to
// 1000 against the row that speaks most); totals of 0 count as 1.
struct CastFigure {
    std::uint64_t share = 0;
    std::uint32_t weight = 1;
    bool operator==(const CastFigure&) const = default;
};
std::vector<CastFigure> cast_figures(const std::vector<core::CastRow>& rows);

// One character of a serial, gathered over its episodes.
struct SerialCastEntry {
    std::string name;
    std::uint64_t words = 0;
    std::vector<std::uint64_t> episodes; // 1-based
    bool operator==(const SerialCastEntry&) const = default;
};
// One episode's cast in serial order, as its digest lists it.
struct EpisodeCast {
    std::uint64_t position = 0; // 0-based
    std::vector<core::CastRow> cast;
};
// Characters merged by upper-cased name, most words first, equal words by name in byte order.
std::vector<SerialCastEntry> serial_cast_entries(const std::vector<EpisodeCast>& episodes);

ui::Element share_panel(bool rtl, std::string_view title, const std::vector<ShareClass>& classes);
ui::Element cast_name_cell(bool rtl, const core::Script& script, std::string_view name);
ui::Element cast_report_panel(bool rtl, const core::Script& script,
                              const std::vector<core::CastRow>& rows);
std::optional<ui::Element> scene_notes_panel(bool rtl, const core::Script& script);
ui::Element scene_breakdown_panel(bool rtl, const core::Script& script, const BreakdownData& data);
ui::Element serial_cast_panel(bool rtl, const core::Script& script,
                              const std::vector<EpisodeCast>& episodes);

} // namespace darv::app::panels
