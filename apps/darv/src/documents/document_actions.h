#pragma once

// Opening, installing and saving the open document, the unsaved-changes prompt and the actions
// that wait on it. Everything here runs on the main thread inside a message handler.

#include "app/task.h"
#include "documents/messages.h"

#include <darv/core/script.h>
#include <darv/store/document.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace darv::app::documents {

inline constexpr std::size_t max_recent_files = 8;

// Paths compare component by component: a doubled or trailing separator makes no difference.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);
void recent_files_push(std::vector<std::filesystem::path>& recent, const std::filesystem::path& path);
void recent_files_retain(std::vector<std::filesystem::path>& recent,
                         const std::filesystem::path& path);

// The language the blocks' text directions call for: English unless at least 85 % of the blocks
// with a direction run right to left (Urdu), Bilingual in between.
core::Language language_from_blocks(const core::Script& script);

// Where an installed script's settings come from: a file of another kind than ".darv" holds no
// paper, numerals or revision settings of its own, so it takes the open document's; a script
// read from a Darv document (a recovery file whatever its origin) keeps its own.
enum class SettingsFrom : std::uint8_t { FileKind, Script };

// Replaces the open document; the new one counts as saved.
Task install_document(App& app, core::Script script, std::optional<std::filesystem::path> path,
                      std::optional<store::Serial> serial,
                      SettingsFrom settings_from = SettingsFrom::FileKind);
// Reads the file by its kind and installs it; a file that cannot be read keeps the open document
// and shows why.
Task open_document_at_path(App& app, const std::filesystem::path& path);

// Whether an open serial has stored episodes besides the open one.
bool serial_has_other_episodes(const App& app);
std::optional<std::filesystem::path> current_save_path(const App& app);
Task save_command(App& app);
bool save_to_path(App& app, const std::filesystem::path& path);
// The path a save dialog's answer is written to: "darv" or "fountain" added when it has no
// extension.
std::filesystem::path with_default_extension(const App& app, std::filesystem::path path);

Task unsaved_changes_prompt(App& app, PendingAction action);
Task unsaved_prompt_answer(App& app, const PendingAction& action, PromptAnswer answer);
Task run_pending_action(App& app, const PendingAction& action);

} // namespace darv::app::documents
