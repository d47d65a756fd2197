#include "input/messages.h"

#include "app/state.h"

#include <variant>

namespace darv::app::input {

namespace {

// Until the input, window and timer handlers are written these messages change nothing and start nothing.
Task on(App&, const TypePendingText&) { return Task::none(); }
Task on(App&, const EditorKey&) { return Task::none(); }
Task on(App&, const ModifiersChanged&) { return Task::none(); }
Task on(App&, const PageClick&) { return Task::none(); }
Task on(App&, const PageDrag&) { return Task::none(); }
Task on(App&, const PageDoubleClick&) { return Task::none(); }
Task on(App&, const PageTripleClick&) { return Task::none(); }
Task on(App&, const QaStep&) { return Task::none(); }
Task on(App&, const QaScreenshot&) { return Task::none(); }
Task on(App&, const NoticeTick&) { return Task::none(); }
Task on(App&, const CaretBlink&) { return Task::none(); }
Task on(App&, const WindowFocusChanged&) { return Task::none(); }
Task on(App&, const DragWindow&) { return Task::none(); }
Task on(App&, const ToggleMaximize&) { return Task::none(); }

} // namespace

Task handle(App& app, InputMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::input
