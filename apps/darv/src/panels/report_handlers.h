#pragma once

// The report's messages: opening and closing it, going from its tables to a scene, a character
// or a scene note, and the breakdown's CSV export (the save dialog, then the write).

#include "panels/messages.h"

#include <darv/platform/dialogs.h>

namespace darv::app::panels {

Task on_show_report(App& app, const ShowReport& m);
Task on_close_report(App& app, const CloseReport& m);
Task on_report_scene_chosen(App& app, const ReportSceneChosen& m);
Task on_report_character_chosen(App& app, const ReportCharacterChosen& m);
Task on_open_scene_note_from_report(App& app, const OpenSceneNoteFromReport& m);
Task on_export_breakdown_csv(App& app, const ExportBreakdownCsv& m);
Task on_breakdown_csv_path_chosen(App& app, const BreakdownCsvPathChosen& m);

// The save dialog of the CSV, apart from its task so it can be checked as data.
platform::FileDialogRequest breakdown_csv_dialog_request(const App& app);
Task breakdown_csv_dialog_task(const App& app);

} // namespace darv::app::panels
