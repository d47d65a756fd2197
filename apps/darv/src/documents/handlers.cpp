#include "documents/messages.h"

#include "app/state.h"

#include <filesystem>
#include <system_error>
#include <variant>

namespace darv::app::documents {

namespace {

// Until the document, saving and export handlers are written these messages change nothing and start nothing.
Task on(App&, const OpenFile&) { return Task::none(); }
Task on(App&, const OpenPath&) { return Task::none(); }
Task on(App&, const OpenRecent&) { return Task::none(); }
Task on(App&, const ShowExport&) { return Task::none(); }
Task on(App&, const SetExportFormat&) { return Task::none(); }
Task on(App&, const SetExportAllEpisodes&) { return Task::none(); }
Task on(App&, const SerialExportFolderChosen&) { return Task::none(); }
Task on(App&, const SerialExportDone&) { return Task::none(); }
Task on(App&, const Print&) { return Task::none(); }
Task on(App&, const NewScript&) { return Task::none(); }
Task on(App&, const NewFromTemplate&) { return Task::none(); }
Task on(App&, const WatermarkChanged&) { return Task::none(); }
Task on(App&, const SetExportHighlight&) { return Task::none(); }
Task on(App&, const AutosaveTick&) { return Task::none(); }
Task on(App&, const AutosaveFinished&) { return Task::none(); }
Task on(App&, const ExportAs&) { return Task::none(); }
Task on(App&, const ExportPathChosen&) { return Task::none(); }
Task on(App&, const RestoreRecovery&) { return Task::none(); }
Task on(App&, const ExportFromPanel&) { return Task::none(); }
Task on(App&, const PdfPathChosen&) { return Task::none(); }
Task on(App&, const RevealInExplorer&) { return Task::none(); }
Task on(App&, const NewBlankScript&) { return Task::none(); }
Task on(App&, const Save&) { return Task::none(); }
Task on(App&, const SaveAs&) { return Task::none(); }
Task on(App&, const SaveAsPathChosen&) { return Task::none(); }
Task on(App&, const UnsavedPromptAnswer&) { return Task::none(); }

// Until saving and the unsaved-changes prompt exist there is nothing to offer before closing:
// this run's recovery file goes and the window closes.
Task on(App& app, const WindowCloseRequested&) {
    if (app.document.recovery_file) {
        std::error_code ec;
        std::filesystem::remove(*app.document.recovery_file, ec);
    }
    return Task::close_window();
}

} // namespace

Task handle(App& app, DocumentsMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::documents
