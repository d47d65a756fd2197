#pragma once

// What makes the board work: switching between the pages and the board, selecting a card (the
// board's selection is always the caret's scene), the board's keys, and the handlers of the
// board's own messages. The drag's release is shared with the rail (rail_handlers.h).

#include "app/task.h"
#include "navigation/messages.h"

#include <darv/editor/editor.h>
#include <darv/ui/event.h>

#include <cstdint>
#include <optional>

namespace darv::app::panels {

// The 0-based ordinal of the nearest scene heading at or before the caret's block (clamped to
// the last block); none when no heading precedes the caret.
std::optional<std::uint64_t> current_scene_ordinal(const editor::Editor& editor);

struct BoardKeyAction {
    enum class Kind : std::uint8_t { Cards, Rows, Edge, Open, Leave, Ignore, NotBoard };
    Kind kind = Kind::Ignore;
    std::int32_t amount = 0; // Cards and Rows
    bool last = false;       // Edge
    bool operator==(const BoardKeyAction&) const = default;
};

BoardKeyAction board_key_from_event(const ui::Key& key, ui::Modifiers modifiers, bool right_to_left);
Task board_key_action(App& app, BoardKeyAction action);
Task board_select_card(App& app, std::uint64_t n);
Task toggle_board(App& app);

Task on_show_board(App& app, const navigation::ShowBoard& m);
Task on_card_pressed(App& app, const navigation::BoardCardPressed& m);
Task on_open_card(App& app, const navigation::OpenSceneFromBoard& m);
Task on_board_pointer_moved(App& app, const navigation::BoardPointerMoved& m);
Task on_board_scrolled(App& app, const navigation::BoardScrolled& m);

} // namespace darv::app::panels
