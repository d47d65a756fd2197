#include "versions/messages.h"

#include "app/state.h"
#include "versions/version_actions.h"

#include <variant>

namespace darv::app::versions {

namespace {

// The comparison and the episodes answer nothing until the serial code takes them over.
Task on(App& app, const ShowVersions&) { return show_versions(app); }
Task on(App&, const CompareWithVersion&) { return Task::none(); }
Task on(App&, const CloseCompare&) { return Task::none(); }
Task on(App&, const GoToEpisode&) { return Task::none(); }
Task on(App&, const GoToEpisodeOffset&) { return Task::none(); }
Task on(App&, const AddEpisode&) { return Task::none(); }
Task on(App&, const CutEpisode&) { return Task::none(); }
Task on(App&, const RestoreCutEpisode&) { return Task::none(); }
Task on(App&, const MoveEpisode&) { return Task::none(); }
Task on(App&, const ToggleNewEpisodeSheet&) { return Task::none(); }
Task on(App& app, const SaveVersion&) { return save_named_version(app); }
Task on(App& app, const StartVersionRename& m) { return start_version_rename(app, m.id); }
Task on(App& app, const VersionNameChanged& m) { return version_name_changed(app, m.name); }
Task on(App& app, const RenameVersion&) { return rename_snapshot_command(app); }
Task on(App& app, const DeleteVersion& m) { return delete_snapshot_command(app, m.id); }
Task on(App& app, const UndoVersionDelete&) { return undo_snapshot_delete(app); }
Task on(App& app, const SaveAsForVersion&) { return dismiss_prompt_and_save_as(app); }
Task on(App& app, const RestoreVersion& m) { return restore_snapshot_command(app, m.id); }
Task on(App& app, const MarkVersionChanges& m) { return mark_snapshot_changes(app, m.id); }

} // namespace

Task handle(App& app, VersionsMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::versions
