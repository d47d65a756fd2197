#include "app/state.h"
#include "updates/messages.h"
#include "updates/update_flow.h"

#include <variant>

namespace darv::app::updates {

namespace {

Task on(App& app, const CheckForUpdates& m) {
    return start_update_check(app, m.manual);
}
Task on(App& app, const UpdateChecked& m) {
    on_update_check_result(app, m.manual, m.result);
    return Task::none();
}
Task on(App& app, const UpdateCheckTick&) {
    return update_check_due(app) ? start_update_check(app, false) : Task::none();
}
Task on(App& app, const SetCheckUpdates& m) {
    app.prefs.check_updates = m.on;
    return update_check_due(app) ? start_update_check(app, false) : Task::none();
}
Task on(App& app, const OpenDownloadPage& m) {
    return open_notice_link(app, m.url);
}
Task on(App& app, const InstallUpdate& m) {
    return start_update_install(app, m.offer);
}
Task on(App& app, const UpdateDownloaded& m) {
    return on_update_downloaded(app, m);
}
Task on(App& app, const RestartToUpdate&) {
    return restart_to_update(app);
}

} // namespace

Task handle(App& app, UpdatesMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::updates
