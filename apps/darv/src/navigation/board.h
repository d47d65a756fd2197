#pragma once

// The index-card board's part in navigation: switching the main area between the pages and the
// board, selecting a card, and where a dragged card lands.

#include "app/task.h"
#include "navigation/messages.h"

#include <darv/ui/geometry.h>

#include <cstdint>

namespace darv::app::navigation {

// Pages to board and back; leaving the board with a card selected goes to that card's scene.
Task toggle_board(App& app);
// Selects the card of scene `ordinal` and puts the caret at its heading.
Task board_select_card(App& app, std::uint64_t ordinal);
// The scene position before which a card dropped at `point` lands; `scenes` means the end.
std::uint64_t board_drop_index(const BoardLayout& layout, ui::Point point, std::uint64_t scenes);

} // namespace darv::app::navigation
