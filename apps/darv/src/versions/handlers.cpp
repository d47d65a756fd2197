#include "versions/messages.h"

#include "app/state.h"

#include <variant>

namespace darv::app::versions {

namespace {

// Until the version and episode handlers are written these messages change nothing and start nothing.
Task on(App&, const ShowVersions&) { return Task::none(); }
Task on(App&, const CompareWithVersion&) { return Task::none(); }
Task on(App&, const CloseCompare&) { return Task::none(); }
Task on(App&, const GoToEpisode&) { return Task::none(); }
Task on(App&, const GoToEpisodeOffset&) { return Task::none(); }
Task on(App&, const AddEpisode&) { return Task::none(); }
Task on(App&, const CutEpisode&) { return Task::none(); }
Task on(App&, const RestoreCutEpisode&) { return Task::none(); }
Task on(App&, const MoveEpisode&) { return Task::none(); }
Task on(App&, const ToggleNewEpisodeSheet&) { return Task::none(); }
Task on(App&, const SaveVersion&) { return Task::none(); }
Task on(App&, const StartVersionRename&) { return Task::none(); }
Task on(App&, const VersionNameChanged&) { return Task::none(); }
Task on(App&, const RenameVersion&) { return Task::none(); }
Task on(App&, const DeleteVersion&) { return Task::none(); }
Task on(App&, const UndoVersionDelete&) { return Task::none(); }
Task on(App&, const SaveAsForVersion&) { return Task::none(); }
Task on(App&, const RestoreVersion&) { return Task::none(); }
Task on(App&, const MarkVersionChanges&) { return Task::none(); }

} // namespace

Task handle(App& app, VersionsMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::versions
