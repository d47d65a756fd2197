#pragma once

// The key handler: every key press of the window arrives here as an editor-key message and is
// routed by the state of the App, the first step that applies deciding: the scene colour menu,
// the command bar, the focused find bar, the open overlays, the report or comparison view, the
// board, the completion list, then the pages (named keys, Ctrl shortcuts, typed text). A key a
// focused widget already took (a text field, a side editor) may still close an overlay or run a
// shortcut but never edits the script.

#include "app/task.h"
#include "input/messages.h"

#include <optional>
#include <string>
#include <string_view>

namespace darv::app {
struct App;
struct Message;
} // namespace darv::app

namespace darv::app::input {

Task on_key_press(App& app, const EditorKey& key);

// The message of a Ctrl shortcut on the pages, from the key's lower-cased text; none for the
// shortcuts that edit directly (select all, copy, cut, paste) and for keys with no shortcut.
std::optional<Message> ctrl_shortcut(std::string_view lowered, bool shift, bool alt);

// The text when it holds no control character (below 32, or 127 to 159); none otherwise.
std::optional<std::string> printable_text(const std::optional<std::string>& text);

} // namespace darv::app::input
