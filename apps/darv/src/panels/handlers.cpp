#include "panels/messages.h"

#include "app/state.h"
#include "panels/report_handlers.h"

#include <variant>

namespace darv::app::panels {

namespace {

// Until the writing-panel and report handlers are written these messages change nothing and start nothing.
Task on(App&, const EditTitlePage&) { return Task::none(); }
Task on(App&, const EditSceneNote&) { return Task::none(); }
Task on(App& app, const ShowReport& m) { return on_show_report(app, m); }
Task on(App& app, const CloseReport& m) { return on_close_report(app, m); }
Task on(App& app, const ReportSceneChosen& m) { return on_report_scene_chosen(app, m); }
Task on(App& app, const ReportCharacterChosen& m) { return on_report_character_chosen(app, m); }
Task on(App& app, const OpenSceneNoteFromReport& m) { return on_open_scene_note_from_report(app, m); }
Task on(App& app, const ExportBreakdownCsv& m) { return on_export_breakdown_csv(app, m); }
Task on(App& app, const BreakdownCsvPathChosen& m) { return on_breakdown_csv_path_chosen(app, m); }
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
