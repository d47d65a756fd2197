/*
 * Routes the report's messages. Choosing a scene or character clears `report_open` and then
 * navigates in the pages. The CSV export runs in two steps: a blocking task shows the save dialog
 * and its answer returns as `BreakdownCsvPathChosen`, whose handler reports a failure or writes
 * the file.
 */
#include "panels/report_handlers.h"

#include "documents/document_actions.h"

#include "app/message.h"
#include "app/state.h"
#include "app/document_title.h"
#include "documents/dialog_tasks.h"
#include "pages/app_pages.h"
#include "panels/breakdown.h"
#include "panels/notes.h"
#include "panels/report.h"

namespace darv::app::panels {

// Acts as a toggle: the same message closes a report that is already open.
Task on_show_report(App& app, const ShowReport&) {
    return app.main.report_open ? pages::leave_report(app) : open_report(app);
}

Task on_close_report(App& app, const CloseReport&) { return pages::leave_report(app); }

Task on_report_scene_chosen(App& app, const ReportSceneChosen& m) {
    // Cleared before navigating, so the scene jump is handled with the report already closed.
    app.main.report_open = false;
    return app.update(Message::GoToSceneOrdinal{m.scene});
}

Task on_report_character_chosen(App& app, const ReportCharacterChosen& m) {
    app.main.report_open = false;
    // The visible pages are rendered before the step, so the cue is sought with the pages back in
    // the main area.
    pages::render_visible_pages(app);
    return pages::step_to_character_cue(app, m.name);
}

Task on_open_scene_note_from_report(App& app, const OpenSceneNoteFromReport& m) {
    return open_scene_note_at(app, m.block);
}

platform::FileDialogRequest breakdown_csv_dialog_request(const App& app) {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::SaveFile;
    request.filters = {{"CSV", {"csv"}}};
    request.suggested_name = breakdown_csv_file_name(document_title(app), app.prefs.ui_language);
    request.start_folder = documents::dialog_start_folder(app);
    return request;
}

Task breakdown_csv_dialog_task(const App& app) {
    return Task::perform_blocking(
        [request = breakdown_csv_dialog_request(app)]() -> BreakdownCsvPathChosen {
            auto answer = documents::dialogs().choose_path(request);
            // A dialog error travels as message text, leaving the path empty, and is shown once
            // back in the handler.
            if (!answer)
                return {std::nullopt, answer.error().message};
            return {*answer};
        },
        [](BreakdownCsvPathChosen chosen) { return Message(std::move(chosen)); });
}

Task on_export_breakdown_csv(App& app, const ExportBreakdownCsv&) {
    return breakdown_csv_dialog_task(app);
}

Task on_breakdown_csv_path_chosen(App& app, const BreakdownCsvPathChosen& m) {
    // An answer with neither error nor path falls through both tests and leaves everything as it
    // was.
    if (m.dialog_error)
        documents::show_dialog_failure(app, *m.dialog_error);
    if (m.path)
        write_breakdown_csv(app, *m.path);
    return Task::none();
}

} // namespace darv::app::panels
