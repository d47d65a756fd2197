/*
 * Routes each versions message to the function that does its work. `handle` visits the variant,
 * overload resolution picks the `on` for the type held, and that overload returns its target's
 * task unchanged.
 */
#include "versions/messages.h"

#include "app/state.h"
#include "versions/version_actions.h"
#include "serial/compare_handlers.h"
#include "serial/episode_handlers.h"

#include <variant>

namespace darv::app::versions {

namespace {

// Versions are the documents layer's; the comparison and the episodes the serial's.
Task on(App& app, const ShowVersions&) { return show_versions(app); }
// The serial handlers that need a payload take the whole message; the version actions below take
// single fields, so they do not depend on the message types.
Task on(App& app, const CompareWithVersion& m) { return serial::on_compare_with_version(app, m); }
Task on(App& app, const CloseCompare&) { return serial::on_close_compare(app); }
Task on(App& app, const GoToEpisode& m) { return serial::on_go_to_episode(app, m); }
Task on(App& app, const GoToEpisodeOffset& m) { return serial::on_go_to_episode_offset(app, m); }
Task on(App& app, const AddEpisode&) { return serial::on_add_episode(app); }
Task on(App& app, const CutEpisode&) { return serial::on_cut_episode(app); }
Task on(App& app, const RestoreCutEpisode&) { return serial::on_restore_cut_episode(app); }
Task on(App& app, const MoveEpisode& m) { return serial::on_move_episode(app, m); }
Task on(App& app, const ToggleNewEpisodeSheet&) { return serial::on_toggle_episodes(app); }
Task on(App& app, const SaveVersion&) { return save_named_version(app); }
Task on(App& app, const StartVersionRename& m) { return start_version_rename(app, m.id); }
Task on(App& app, const VersionNameChanged& m) { return version_name_changed(app, m.name); }
// Carries neither id nor name: the target reads both from the open panel, where the two messages
// above left them.
Task on(App& app, const RenameVersion&) { return rename_snapshot_command(app); }
Task on(App& app, const DeleteVersion& m) { return delete_snapshot_command(app, m.id); }
// Needs no id, because the deletion kept the removed version in the document.
Task on(App& app, const UndoVersionDelete&) { return undo_snapshot_delete(app); }
Task on(App& app, const SaveAsForVersion&) { return dismiss_prompt_and_save_as(app); }
Task on(App& app, const RestoreVersion& m) { return restore_snapshot_command(app, m.id); }
Task on(App& app, const MarkVersionChanges& m) { return mark_snapshot_changes(app, m.id); }

} // namespace

// A type added to the variant without its own `on` stops the build here, as the generic lambda has
// no fallback.
Task handle(App& app, VersionsMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::versions
