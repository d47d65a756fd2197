#pragma once

// Helpers for the writing-panel tests: an App over a small script, and the editing actions a
// text area hands over when the writer types into it.

#include "app/message.h"
#include "app/state.h"
#include "input/support/app_fixture.h"
#include "panels/messages.h"

#include <string_view>

namespace darv::app::panels::testing {

using app::testing::app_with;
using app::testing::script_of;

inline AreaAction insert(std::string_view text) {
    return AreaAction{AreaAction::Insert{std::string(text)}, std::nullopt};
}
inline AreaAction new_line() {
    return AreaAction{AreaAction::NewLine{}, std::nullopt};
}
inline AreaAction backspace() {
    return AreaAction{AreaAction::DeleteBackward{}, std::nullopt};
}
inline AreaAction move(AreaMotion motion) {
    return AreaAction{AreaAction::Move{motion}, std::nullopt};
}

// Types each character of the text into an area through the message the area sends.
template <typename Edited>
void type_into(App& app, std::string_view text) {
    for (char c : text)
        app.update(Message(Edited{c == '\n' ? new_line() : insert(std::string_view(&c, 1))}));
}

// The text the next update types into the area that was just opened.
inline void type_pending(App& app) {
    app.update(Message::TypePendingText{});
}

// The ids of the widget operations a task holds (focus, scroll, …), in order.
inline std::vector<std::string> operation_ids(const Task& task) {
    std::vector<std::string> ids;
    for (const auto& op : task.widget_operations())
        ids.push_back(op.id);
    return ids;
}

} // namespace darv::app::panels::testing
