#pragma once

// The index-card board: one card per scene in a grid that takes the main area in place of the
// pages, with a header line above it (or, for a script without scenes, a note on where cards
// come from). The geometry rules and the small text rules of the cards are pure functions so
// the drag handlers and the view agree on every slot.

#include "navigation/messages.h"

#include <darv/ui/ui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

inline constexpr const char* board_id = "board";
inline constexpr float card_height = 192;
inline constexpr float board_row_pitch = 208; // card height and the 16 px between rows

using BoardGeometry = navigation::BoardLayout;

// Columns and card width for the width the main area gives the board.
BoardGeometry board_geometry(float width, bool right_to_left);
// The insertion index nearest to a point relative to the grid's top-left corner.
std::uint64_t board_drop_index(const BoardGeometry& geometry, float x, float y, std::uint64_t count);
// Rows [first, end) of the grid are built; the others stand in as space.
struct BoardRows {
    std::size_t first = 0;
    std::size_t end = 0;
    bool operator==(const BoardRows&) const = default;
};
// The board builds its rows for the scroll taken down to a multiple of this: a wheel step within
// one stretch builds the same rows, so the window keeps the tree it has and only moves it.
inline constexpr float board_build_stretch = 3 * board_row_pitch;
// Which stretch a scroll lies in.
float board_build_stretch_of(float scroll_y);
// The rows touching [s − 600, s + stretch + viewport + 600] of a grid of `rows` rows, where s is
// the scroll taken down to its stretch: every row within 600 of the view, wherever it lies in it.
BoardRows board_rows(std::size_t rows, float scroll_y, float viewport_height);
// At most `n` characters: a longer text is cut before its last space within the first `n`,
// trimmed, and given "…".
std::string excerpt_chars(std::string_view text, std::size_t n);
// Arabic-script letters and ASCII letters together.
bool has_mixed_script(std::string_view text);

// The grid of cards for a width (what the size-reporting wrapper builds); `headings` are the
// block indices of the scene headings, in order.
ui::Element board_grid(const App& app, const BoardGeometry& geometry,
                       const std::vector<std::uint64_t>& headings);
// The whole board block: header and grid, or the empty state.
ui::Element board_view(const App& app);

} // namespace darv::app::panels
