#pragma once

// The side editors' multi-line texts: applying an area's editing action to the content kept on
// the App (by the text area's own edit rules), loading a text into an area (emptied now, typed
// in on the next update), the stored form of an area's text, and the text area every side
// editor shows.

#include "app/state.h"
#include "app/task.h"
#include "panels/messages.h"

#include <darv/core/urdu_keyboard.h>
#include <darv/ui/ui.h>

#include <any>
#include <functional>
#include <string>
#include <string_view>

namespace darv::app::panels {

// Applies the action to the content; true when the text changed (typing, pasting, a line break,
// deleting), false for caret moves, selections, clicks and scrolls.
bool apply_area_action(AreaContent& area, const AreaAction& action);

// Select all, then delete.
void empty_area(AreaContent& area);

// Empties the area and queues the text to be typed into it on the next update; an empty text
// queues nothing.
void load_area(App& app, PendingArea kind, std::string_view text);

// The area's text as it is stored: every line feed at its end removed.
std::string stored_area_text(std::string_view text);

// Closes every side editor, sheet and bar before another one opens.
Task close_overlays(App& app);

struct AreaInputSpec {
    std::string id;
    const AreaContent* content = nullptr;
    std::string placeholder;
    std::function<std::any(AreaAction)> on_edit;
    float height = 160;
    ui::Padding padding{10, 12};
    bool right_to_left = false;
    std::optional<core::UrduLayout> urdu_keys; // the phonetic layout typing goes through
};

// The multi-line text area of a side editor: Gulzar at 15 px for right-to-left text, Inter at
// 13 px otherwise. Without an on-edit callback the area is disabled.
ui::Element area_input(AreaInputSpec spec);

// Whether an area's text is laid out right to left: its own direction, or the interface's when
// it has no strong letter.
bool area_reads_rtl(std::string_view text, bool urdu_interface);

} // namespace darv::app::panels
