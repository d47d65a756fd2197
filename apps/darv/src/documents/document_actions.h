#pragma once

// Opening, installing and saving the open document, the unsaved-changes prompt and the actions
// that wait on it. Everything here runs on the main thread inside a message handler.

#include "app/task.h"
#include "documents/dialog_tasks.h"
#include "documents/messages.h"
#include "documents/own_file.h"

#include <darv/core/script.h>
#include <darv/editor/editor.h>
#include <darv/formats/reading.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>
#include <darv/store/document.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app {
struct DocumentState;
}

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

// The settings a script read from a file of `path`'s kind is installed with: any other kind
// than ".darv" (or no path) takes the open document's, with the language its blocks call for,
// Urdu numerals on A4 for an Urdu InPage file, and a page size the file states itself.
core::ScriptSettings settings_for_opened(const core::Script& script,
                                         const std::optional<std::filesystem::path>& path,
                                         const core::ScriptSettings& open_settings,
                                         std::optional<core::Paper> stated_paper);

// The pages of a script laid out away from the main thread, with the typesetter whose cache
// holds their layouts, and the settings they were laid out with.
struct LaidOutPages {
    layout::Typesetter typesetter;
    layout::PaginatedScript pages;
    core::ScriptSettings settings;
    // The editor made of the same script with its counts filled, when it was made there too:
    // installed in place of one made here when the script is installed with those settings.
    std::optional<editor::Editor> editor = std::nullopt;
    // The hash of the ".darv" document's content as read (documents/own_file.h), made there too.
    std::optional<std::uint64_t> content_hash = std::nullopt;
};

// Replaces the open document; the new one counts as saved. A page size the file states itself
// (Final Draft's) wins over the one taken from the open document. Pages laid out beforehand are
// taken over, with their typesetter, when they were laid out with the settings the script is
// installed with; otherwise the script is laid out here.
Task install_document(App& app, core::Script script, std::optional<std::filesystem::path> path,
                      std::optional<store::Serial> serial,
                      SettingsFrom settings_from = SettingsFrom::FileKind,
                      std::optional<core::Paper> stated_paper = std::nullopt,
                      std::optional<LaidOutPages> laid_out = std::nullopt);
// Starts reading the file by its kind in the background (documents/opening.h); once it is read
// and laid out it is installed, and a file that cannot be opened keeps the open document and
// shows why.
Task open_document_at_path(App& app, const std::filesystem::path& path);
// Shows that no dialog could be shown, so nothing was opened, closed or replaced.
// The catalogue slot that says why no dialog could be shown, from the dialog's error.
std::size_t dialog_failure_cause(std::string_view error);
void show_dialog_failure(App& app, const std::string& error);

// Whether an open serial has stored episodes besides the open one.
bool serial_has_other_episodes(const App& app);
std::optional<std::filesystem::path> current_save_path(const App& app);
Task save_command(App& app);
bool save_to_path(App& app, const std::filesystem::path& path);
// Saves to `path` and then runs the waiting action, unless writing over the document's own file
// would delete what Darv could not read from it, or changes another program made to it: then it
// asks first (overwrite, save as, or cancel).
Task save_checked(App& app, const std::filesystem::path& path, std::optional<PendingAction> pending);
Task overwrite_answered(App& app, const OverwriteAnswered& answer);
// Whether the document's own file changed on disk since Darv last read or wrote it.
bool changed_on_disk(const App& app);
// The document's own ".darv" file against what Darv last left in it.
OwnFileCheck own_file_check(const App& app);
// Why writing over `path` would ask first, when it is the document's own file: what reading it
// dropped, a change another program made, or a file moved away.
std::optional<OverwriteConcern> overwrite_concern(const App& app, const std::filesystem::path& path);
// When the document's own ".darv" file was renamed or moved, the document follows it there (and
// says so); false when it was not, or cannot be followed.
bool follow_renamed_file(App& app);
// Whether another running copy of Darv has the file at `path` open.
bool is_held_elsewhere(const App& app, const std::filesystem::path& path);
// Shows that another running copy has the file open, so nothing was written.
void show_held_elsewhere(App& app);
// Adds what reading the document's file dropped to what the work's origin is remembered to
// have held, before a save makes the file Darv's own.
void remember_origin_losses(DocumentState& document);
// Of those, what an export into another program's format leaves out: the losses of the script's
// content and settings, not of the file's encoding.
std::vector<formats::ReadLoss> export_losses(const DocumentState& document);
// The path a save dialog's answer is written to: "darv" or "fountain" added when it has no
// extension.
std::filesystem::path with_default_extension(const App& app, std::filesystem::path path);

Task unsaved_changes_prompt(App& app, PendingAction action);
Task unsaved_prompt_answer(App& app, const PendingAction& action, PromptAnswer answer);
Task run_pending_action(App& app, const PendingAction& action);

} // namespace darv::app::documents
