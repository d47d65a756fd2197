#pragma once

// Headers and captions shared by sheets, panels and side sections: a sheet's header with its
// close button, a panel's title row with actions, a side section's two-line header, the caption
// row above a group, an element held against an edge, and the small colour dot of a tag. All
// follow the interface direction: in the Urdu interface rows are reversed and texts align right.

#include <darv/ui/ui.h>

#include <any>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app {

ui::Element sheet_header(bool rtl, std::string_view title, std::string_view subtitle,
                         std::any on_close);
ui::Element sheet_title_row(bool rtl, std::string_view title, ui::Element secondary,
                            std::vector<ui::Element> actions);
ui::Element side_section_header(bool rtl, std::string_view title, std::string_view subtitle);
ui::Row caption_group(bool rtl, std::string_view caption, std::optional<ui::Element> trailing);
ui::Row caption_text(bool rtl, std::string caption, std::optional<ui::Element> trailing);
// Held at the leading edge of the reading direction (the trailing edge when `leading` is
// clear, then always 12 px from it), 12 px from the bottom.
ui::Element edge_padded(bool rtl, bool leading, float leading_padding, float top_padding,
                        ui::Element element);
// A round tag dot: colour 0-4 filled, 5 an empty ring.
ui::Element colour_square(std::size_t tag_colour, float size);

} // namespace darv::app
