#pragma once

// What the versions panel's buttons, the compare view and the notices do with the versions kept
// inside the open ".darv" file: listing them, saving a named one, renaming, deleting with undo,
// restoring (after a safety version of the current text) and marking the paragraphs changed
// since one. Every action needs the document's own existing ".darv" file; each failure ends in
// one notice and leaves the panel as it was.

#include "app/task.h"
#include "versions/messages.h"

#include <filesystem>
#include <optional>
#include <string>

namespace darv::app::versions {

// The open document's path when it names an existing ".darv" file.
std::optional<std::filesystem::path> current_darv_path(const App& app);

// Opens the panel with the open episode's versions (closing the other overlays first).
void refresh_versions_list(App& app);
// Re-reads the list of an open panel; failures are silent.
void reload_versions_list(App& app, const std::filesystem::path& path);

// Closes an open panel, else opens it.
Task show_versions(App& app);
Task save_named_version(App& app);
Task start_version_rename(App& app, VersionId id);
Task version_name_changed(App& app, std::string text);
Task rename_snapshot_command(App& app);
Task delete_snapshot_command(App& app, VersionId id);
Task undo_snapshot_delete(App& app);
Task dismiss_prompt_and_save_as(App& app);
Task restore_snapshot_command(App& app, VersionId id);
Task mark_snapshot_changes(App& app, VersionId id);

} // namespace darv::app::versions
