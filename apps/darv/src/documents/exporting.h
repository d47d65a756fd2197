#pragma once

// Exports of the open script (Fountain, Final Draft, Word, plain text and PDF), printing through
// a PDF, and showing a written file. Every file goes through one atomic write; the open document,
// its path and its saved state never change.

#include "app/task.h"
#include "documents/messages.h"

#include <darv/core/result.h>
#include <darv/platform/process.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace darv::app::documents {

// The runner that starts the desktop's handlers: the system's unless a test put its own in place.
platform::ProcessRunner& process_runner();
void set_process_runner(platform::ProcessRunner* runner);

// "7 Dec", with the year when it is not the current one ("7 Dec 2025"); Urdu digits and month
// names in the Urdu interface.
std::string version_date_label(bool urdu, std::int64_t day, std::int64_t today);

// The label of an export version: "Exported Fountain · 7 Dec".
std::string export_version_label(bool urdu, std::string_view format_name, std::int64_t day,
                                 std::int64_t today);

void export_script_as(App& app, FileKind kind, const std::filesystem::path& path);
// Exports with the checks of a save: a file another running copy has open is not written, and
// writing over the document's own file asks first when it would lose what Darv could not read
// from it or a change another program made to it.
Task export_checked(App& app, FileKind kind, const std::filesystem::path& path);
Task export_overwrite_answered(App& app, const ExportOverwriteAnswered& answer);
void add_export_snapshot(App& app, std::string_view format_name);
Result<void, std::string> write_pdf_file(App& app, const std::filesystem::path& path);
// Writes the printing copy and opens it with the desktop's PDF program off the main thread;
// the outcome comes back as PrintOpened, whose notice names the copy when nothing opened it.
Task print_via_pdf(App& app);
std::optional<std::string> open_for_printing(const std::filesystem::path& file);
void print_opened(App& app, const PrintOpened& opened);

// What an export writes for a chosen name: the format its extension names (Unknown standing for
// PDF), or else the chosen format (Unknown for PDF) with that format's extension added, so the
// bytes of one format never go under another's name.
struct ExportTarget {
    FileKind kind = FileKind::Unknown;
    std::filesystem::path path;
};
ExportTarget export_target(FileKind chosen, std::filesystem::path path);
void reveal_in_explorer(const std::filesystem::path& path);

// Shades the highlighted character's lines on the pages while the export panel is open with PDF
// chosen, and takes the shading away otherwise.
void refresh_export_highlights(App& app);

// The PDF dialog suggests the name every export does, with the shaded character after the title.
Task pdf_dialog_task(const App& app);

// The private folder printing writes into: "Darv-<user id>" in the temporary folder, mode 0700,
// refused when it is not a folder of this user's own.
Result<std::filesystem::path, std::string> private_print_folder();

} // namespace darv::app::documents
