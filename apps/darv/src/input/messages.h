#pragma once

// Messages of the keyboard, the pointer on the pages, the window and the timers that keep the
// caret, the notice and the screenshot tour going.

#include "app/task.h"

#include <darv/ui/event.h>
#include <darv/ui/task.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace darv::app::input {

// A point on a laid-out page, in points from the page's top-left corner.
struct PagePoint {
    std::uint64_t page = 0;
    float x = 0;
    float y = 0;
    bool operator==(const PagePoint&) const = default;
};

// The next piece of a side editor's text waits to be typed into its text area.
struct TypePendingText {
    bool operator==(const TypePendingText&) const = default;
};
// A key press as the window-wide listener saw it. `captured` is set when a focused widget (a
// text field, a side editor) already took the key: such a key never edits the script.
struct EditorKey {
    ui::Key key;
    std::optional<std::string> text;
    ui::Modifiers modifiers;
    bool captured = false;
    bool operator==(const EditorKey&) const = default;
};
struct ModifiersChanged {
    ui::Modifiers modifiers;
    bool operator==(const ModifiersChanged&) const = default;
};
struct PageClick {
    PagePoint point;
    bool operator==(const PageClick&) const = default;
};
struct PageDrag {
    PagePoint point;
    bool operator==(const PageDrag&) const = default;
};
struct PageDoubleClick {
    PagePoint point;
    bool operator==(const PageDoubleClick&) const = default;
};
struct PageTripleClick {
    PagePoint point;
    bool operator==(const PageTripleClick&) const = default;
};
struct QaStep {
    bool operator==(const QaStep&) const = default;
};
struct QaScreenshot {
    std::string name;
    ui::Screenshot screenshot;
    bool operator==(const QaScreenshot&) const = default;
};
struct NoticeTick {
    bool operator==(const NoticeTick&) const = default;
};
struct CaretBlink {
    bool operator==(const CaretBlink&) const = default;
};
struct WindowFocusChanged {
    bool focused = true;
    bool operator==(const WindowFocusChanged&) const = default;
};
struct DragWindow {
    bool operator==(const DragWindow&) const = default;
};
struct ToggleMaximize {
    bool operator==(const ToggleMaximize&) const = default;
};

using InputMessage =
    std::variant<TypePendingText, EditorKey, ModifiersChanged, PageClick, PageDrag,
                 PageDoubleClick, PageTripleClick, QaStep, QaScreenshot, NoticeTick, CaretBlink,
                 WindowFocusChanged, DragWindow, ToggleMaximize>;

// The family's handler: one overload per message, visited without a catch-all.
Task handle(App& app, InputMessage message);

} // namespace darv::app::input
