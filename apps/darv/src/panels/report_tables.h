#pragma once

// The pieces every table of the report is made of: the section card, the header and data rows
// that share one list of column widths, the count cell, the statistic tile and the tag stripe.
// Pure functions of their arguments and the current palette; `rtl` mirrors order and alignment.

#include <darv/ui/ui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace darv::app::panels {

// A column exactly so many pixels wide, or a share of what the fixed columns and gaps leave.
struct ColumnWidth {
    struct Fixed { float pixels = 0; bool operator==(const Fixed&) const = default; };
    struct Portion { std::uint16_t shares = 1; bool operator==(const Portion&) const = default; };
    std::variant<Fixed, Portion> value;
    bool operator==(const ColumnWidth&) const = default;
};
inline ColumnWidth fixed_column(float pixels) { return {ColumnWidth::Fixed{pixels}}; }
inline ColumnWidth portion_column(std::uint16_t shares) { return {ColumnWidth::Portion{shares}}; }

ui::Element report_section(bool rtl, std::string_view title, ui::Element content);
ui::Element report_table_header(bool rtl, const std::vector<ColumnWidth>& widths,
                                const std::vector<std::string>& labels);
// Only as many cells as there are widths are used; with `rtl` the first column is rightmost.
ui::Row report_table_row(bool rtl, const std::vector<ColumnWidth>& widths,
                         std::vector<ui::Element> cells);
ui::Element count_cell(bool rtl, std::uint64_t count);
ui::Element report_stat_tile(bool rtl, std::string value, std::string_view label);
// Tag 0-4 filled in its colour; 5 (no tag) an empty space of the same size.
ui::Element tag_stripe(std::uint8_t tag, float height);

} // namespace darv::app::panels
