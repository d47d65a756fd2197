#include "versions/messages.h"

#include "app/state.h"
#include "serial/compare_handlers.h"
#include "serial/episode_handlers.h"

#include <variant>

namespace darv::app::versions {

namespace {

// Until the version and episode handlers are written these messages change nothing and start nothing.
Task on(App&, const ShowVersions&) { return Task::none(); }
Task on(App& app, const CompareWithVersion& m) { return serial::on_compare_with_version(app, m); }
Task on(App& app, const CloseCompare&) { return serial::on_close_compare(app); }
Task on(App& app, const GoToEpisode& m) { return serial::on_go_to_episode(app, m); }
Task on(App& app, const GoToEpisodeOffset& m) { return serial::on_go_to_episode_offset(app, m); }
Task on(App& app, const AddEpisode&) { return serial::on_add_episode(app); }
Task on(App& app, const CutEpisode&) { return serial::on_cut_episode(app); }
Task on(App& app, const RestoreCutEpisode&) { return serial::on_restore_cut_episode(app); }
Task on(App& app, const MoveEpisode& m) { return serial::on_move_episode(app, m); }
Task on(App& app, const ToggleNewEpisodeSheet&) { return serial::on_toggle_episodes(app); }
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
