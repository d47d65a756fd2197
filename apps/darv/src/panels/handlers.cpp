#include "panels/messages.h"

#include "app/state.h"

#include <variant>

namespace darv::app::panels {

namespace {

// Until the writing-panel and report handlers are written these messages change nothing and start nothing.
Task on(App&, const EditTitlePage&) { return Task::none(); }
Task on(App&, const EditSceneNote&) { return Task::none(); }
Task on(App&, const ShowReport&) { return Task::none(); }
Task on(App&, const CloseReport&) { return Task::none(); }
Task on(App&, const ReportSceneChosen&) { return Task::none(); }
Task on(App&, const ReportCharacterChosen&) { return Task::none(); }
Task on(App&, const OpenSceneNoteFromReport&) { return Task::none(); }
Task on(App&, const ExportBreakdownCsv&) { return Task::none(); }
Task on(App&, const BreakdownCsvPathChosen&) { return Task::none(); }
Task on(App&, const AddComment&) { return Task::none(); }
Task on(App&, const ShowComments&) { return Task::none(); }
Task on(App&, const CommentEdited&) { return Task::none(); }
Task on(App&, const SaveComment&) { return Task::none(); }
Task on(App&, const EditComment&) { return Task::none(); }
Task on(App&, const SetCommentResolved&) { return Task::none(); }
Task on(App&, const DeleteComment&) { return Task::none(); }
Task on(App&, const GoToComment&) { return Task::none(); }
Task on(App&, const ShowResolvedComments&) { return Task::none(); }
Task on(App&, const KeepAlternate&) { return Task::none(); }
Task on(App&, const CycleAlternates&) { return Task::none(); }
Task on(App&, const ShowAlternates&) { return Task::none(); }
Task on(App&, const UseAlternate&) { return Task::none(); }
Task on(App&, const DeleteAlternate&) { return Task::none(); }
Task on(App&, const SceneNoteEdited&) { return Task::none(); }
Task on(App&, const EditCharacterProfile&) { return Task::none(); }
Task on(App&, const CharacterProfileEdited&) { return Task::none(); }
Task on(App&, const TitlePageFieldEdited&) { return Task::none(); }
Task on(App&, const TitleContactEdited&) { return Task::none(); }

} // namespace

Task handle(App& app, PanelsMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::panels
