#pragma once

// The command bar as drawn: the query field over the list of matching commands and scenes,
// centred near the top of the window over a dimmed backdrop.

#include "overlays/command_bar.h"

#include <darv/ui/ui.h>

#include <cstdint>
#include <string_view>

namespace darv::app {
struct App;
}

namespace darv::app::overlays {

// The bar's layer; an empty element of no size while the bar is closed.
ui::Element command_bar_view(const App& app);

const ui::SvgHandle& command_icon(const Command& command);
// The title with the query's characters marked in the accent colour, taken greedily in order;
// a title in Arabic script, or one that lacks a character of the query, is drawn plain.
ui::Element highlighted_match_text(std::string_view title, std::string_view query, ui::Color colour);

// The positions of the query's characters in the lower-cased title, or none when a character is
// missing or the query is blank. Positions count characters, not bytes.
std::optional<std::vector<std::size_t>> match_positions(std::string_view title, std::string_view query);

// Where the list lays out: the gap around the rows, one row, the space between rows and the
// height of a section caption.
inline constexpr float command_list_padding = 8;
inline constexpr float command_row_gap = 2;
inline constexpr float command_caption_height = 32;
// The bottom of the row at `position` in the list's own coordinates, captions included.
float command_row_bottom(const CommandResults& results, std::string_view query, std::uint64_t position);

} // namespace darv::app::overlays
