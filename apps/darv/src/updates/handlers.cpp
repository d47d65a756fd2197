#include "updates/messages.h"

#include "app/state.h"

#include <variant>

namespace darv::app::updates {

namespace {

// Until the updater handlers are written these messages change nothing and start nothing.
Task on(App&, const CheckForUpdates&) { return Task::none(); }
Task on(App&, const UpdateChecked&) { return Task::none(); }
Task on(App&, const UpdateCheckTick&) { return Task::none(); }
Task on(App&, const SetCheckUpdates&) { return Task::none(); }
Task on(App&, const OpenDownloadPage&) { return Task::none(); }
Task on(App&, const InstallUpdate&) { return Task::none(); }
Task on(App&, const UpdateDownloaded&) { return Task::none(); }
Task on(App&, const RestartToUpdate&) { return Task::none(); }

} // namespace

Task handle(App& app, UpdatesMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::updates
