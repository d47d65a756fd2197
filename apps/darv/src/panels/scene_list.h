#pragma once

// The Scenes tab of the side rail: one row per scene heading with its colour strip, label,
// title, length and page, the hover tray of row actions, the open colour picker, and the drop
// slots of a drag. Only the rows within 600 px of the visible part are built; the others stand
// in as spaces of their fixed heights.

#include <darv/ui/ui.h>

#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

inline constexpr const char* rail_scenes_id = "rail-scenes";

// The title of a row: the heading's place (or the whole heading) in upper case.
std::string scene_row_title(std::string_view heading);
// The second line: prefix, time and length joined by the separator of the heading's direction.
// The length's digits follow the interface language, as on the board and in the report.
std::string scene_row_details(std::string_view heading, float pages, bool urdu_interface);
// The same line in the pieces the row shows: the prefix, the time and the length, without the
// separators, which the row sets between them in the heading's direction. A narrow rail leaves
// out the time, then the prefix, whole; the length always shows.
std::vector<std::string> scene_row_detail_parts(std::string_view heading, float pages,
                                                bool urdu_interface);
// The separator set between the pieces: "·", or the Urdu comma for a right-to-left heading.
std::string_view scene_row_detail_separator(std::string_view heading);

ui::Element scene_list(const App& app);

} // namespace darv::app::panels
