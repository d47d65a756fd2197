#pragma once

// The side rail's messages: its tab, hovering and scrolling the scene list, and the drag of a
// scene row, whose release also ends a board card's drag (a click or a move of the scene).

#include "app/task.h"
#include "navigation/messages.h"

namespace darv::app::panels {

Task on_set_rail_tab(App& app, const navigation::SetRailTab& m);
Task on_hover_scene(App& app, const navigation::HoverScene& m);
Task on_rail_scrolled(App& app, const navigation::RailScrolled& m);
Task on_rail_row_pressed(App& app, const navigation::RailRowPressed& m);
Task on_rail_pointer_moved(App& app, const navigation::RailPointerMoved& m);
Task on_pointer_left_list(App& app, const navigation::PointerLeftList& m);
Task on_drag_ended(App& app, const navigation::DragEnded& m);

// Scrolls the scene list just enough that scene row `ordinal` shows whole, as the board's
// selected card moves on: the rail's highlight follows the card.
Task reveal_rail_row(App& app, std::uint64_t ordinal);

// After each message: when the scene at the writer's place has changed (a key, a page named in
// the command bar, the pages scrolled), its row is scrolled into the rail's view. A rail the
// writer scrolled away is left alone until the place moves to another scene.
Task follow_current_scene(App& app);

} // namespace darv::app::panels
