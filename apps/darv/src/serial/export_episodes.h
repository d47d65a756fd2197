#pragma once

// Export of every episode of a serial, each into a file of its own in one folder. The episodes
// are collected and the text formats written into memory on the main thread; a background job
// lays out the PDF episodes with a typesetter of its own and writes every file atomically.

#include "app/state.h"
#include "app/task.h"
#include "documents/messages.h"

#include <darv/core/script.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace darv::app::serial {

// What the job needs to make one episode's PDF.
struct PdfJob {
    core::Script script;
    std::optional<std::string> character; // "Highlight lines for"
};

// One file to write: its finished bytes, or what makes its PDF.
struct EpisodeExportItem {
    std::filesystem::path path;
    std::variant<std::string, PdfJob> content;
};

// Everything one export job owns; it touches no App state.
struct EpisodeExport {
    std::vector<EpisodeExportItem> items;
    std::string watermark;                  // laid out by the job when not blank
    std::vector<std::uint64_t> unreadable;  // episode numbers whose image cannot be read
    std::filesystem::path fonts_folder;
};

// "Chai - Episode 01.fountain", zero-padded to `width` digits.
std::filesystem::path episode_file_path(const std::filesystem::path& folder, std::string_view base,
                                        std::uint64_t index, std::uint64_t width,
                                        documents::ExportFormat format);

EpisodeExportItem export_episode(const App& app, const std::filesystem::path& folder,
                                 std::string_view base, std::uint64_t index, std::uint64_t width,
                                 const core::Script& script);
// Collects every episode; the job's result is the number of files written or an error text.
EpisodeExport collect_episode_export(App& app, const std::filesystem::path& folder);
documents::SerialExportResult export_pdf_task(const EpisodeExport& job);
Task start_export_task(App& app, const std::filesystem::path& folder);

// True when the export panel's Export button exports every episode rather than the open one.
bool exports_every_episode(const App& app);
// Closes the overlays and asks for the folder; answers with the folder chosen, or none.
Task export_folder_dialog_task(App& app);
// The folder dialog's answer: nothing when cancelled, else the export job.
Task on_export_folder_chosen(App& app, const std::optional<std::string>& folder);

} // namespace darv::app::serial
