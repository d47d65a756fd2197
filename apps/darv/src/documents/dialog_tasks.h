#pragma once

// The document layer's dialogs as toolkit tasks. Each task copies what its dialog needs (the
// suggested name, the kind, the waiting action) when it is made, shows the dialog on the job
// pool's blocking thread and answers with exactly one message.

#include "app/task.h"
#include "documents/messages.h"

#include <darv/formats/reading.h>
#include <darv/platform/dialogs.h>

#include <cstddef>
#include <optional>
#include <string>

namespace darv::app::documents {

// The catalogue slot that names a part of a file that reading it did not keep.
std::size_t read_loss_slot(formats::ReadLoss loss);

// The dialogs every task uses: the system's unless a test put its own in place. The caller keeps
// the object alive while tasks may run; none restores the system's.
platform::Dialogs& dialogs();
void set_dialogs(platform::Dialogs* dialogs);

// What the dialogs ask for, apart from their tasks so that they can be checked as data. File
// dialogs start in the open document's folder.
platform::FileDialogRequest open_dialog_request(const App& app);
platform::FileDialogRequest save_as_dialog_request(const App& app);
platform::FileDialogRequest export_dialog_request(const App& app, FileKind kind);
platform::MessageDialogRequest unsaved_prompt_request(const App& app);
// The open document's folder, else (an untitled script, a folder gone) the writer's documents
// folder; none when neither is known.
std::optional<std::filesystem::path> dialog_start_folder(const App& app);
// The name an export of the open script suggests: `export_file_name` of its display title.
std::string export_file_name(const App& app, std::string_view extension,
                             std::optional<std::string_view> addition = std::nullopt);

// Why saving over the document's own file asks first.
enum class OverwriteConcern : std::uint8_t { Losses, ChangedOnDisk, Moved };
platform::MessageDialogRequest overwrite_request(const App& app, const std::filesystem::path& path,
                                                 OverwriteConcern concern);
// The same question before an export writes over the document's own file; its first answer
// picks another name for the export.
platform::MessageDialogRequest export_overwrite_request(const App& app,
                                                        const std::filesystem::path& path,
                                                        OverwriteConcern concern);

// A name for a save that found no dialog to ask with: the stem with ".darv" in `folder`, with a
// number after the stem when that name is taken.
std::filesystem::path unused_file_name(const std::filesystem::path& folder, const std::string& stem);

Task open_dialog_task(const App& app);
Task save_as_dialog_task(const App& app, std::optional<PendingAction> pending);
Task export_dialog_task(const App& app, FileKind kind);
// The folder an export of every episode writes into; answers SerialExportFolderChosen.
Task folder_dialog_task(const App& app);
Task unsaved_prompt_dialog(platform::MessageDialogRequest request, PendingAction pending);
Task overwrite_dialog(platform::MessageDialogRequest request, std::filesystem::path path,
                      std::optional<PendingAction> pending);
Task export_overwrite_dialog(platform::MessageDialogRequest request, FileKind kind,
                             std::filesystem::path path);

// The answer of the prompt's buttons (Save, Don't Save, Cancel, in that order).
PromptAnswer prompt_answer_from_button(std::size_t index);

} // namespace darv::app::documents
