#include "editing/messages.h"

#include "app/state.h"

#include <variant>

namespace darv::app::editing {

namespace {

// Until the editing command handlers are written these messages change nothing and start nothing.
Task on(App&, const ToggleDualDialogue&) { return Task::none(); }
Task on(App&, const StartRename&) { return Task::none(); }
Task on(App&, const SetSceneTag&) { return Task::none(); }
Task on(App&, const ToggleTagPicker&) { return Task::none(); }
Task on(App&, const HoverTagSwatch&) { return Task::none(); }
Task on(App&, const RenameInputChanged&) { return Task::none(); }
Task on(App&, const RenameCharacter&) { return Task::none(); }
Task on(App&, const MoveScene&) { return Task::none(); }
Task on(App&, const MarkChanges&) { return Task::none(); }
Task on(App&, const NextRevision&) { return Task::none(); }
Task on(App&, const LockSceneNumbers&) { return Task::none(); }
Task on(App&, const ClearRevisionMarks&) { return Task::none(); }
Task on(App&, const MoveSceneAt&) { return Task::none(); }
Task on(App&, const LockPages&) { return Task::none(); }
Task on(App&, const OmitScene&) { return Task::none(); }
Task on(App&, const SetPaper&) { return Task::none(); }
Task on(App&, const SetSceneNumbers&) { return Task::none(); }
Task on(App&, const SetNumerals&) { return Task::none(); }
Task on(App&, const SetScriptLanguage&) { return Task::none(); }
Task on(App&, const Undo&) { return Task::none(); }
Task on(App&, const Redo&) { return Task::none(); }
Task on(App&, const SetElement&) { return Task::none(); }
Task on(App&, const ToggleEmphasis&) { return Task::none(); }
Task on(App&, const AcceptCompletion&) { return Task::none(); }
Task on(App&, const Paste&) { return Task::none(); }

} // namespace

Task handle(App& app, EditingMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::editing
