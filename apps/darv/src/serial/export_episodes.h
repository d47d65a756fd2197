#pragma once

// Export of every episode of a serial, each into a file of its own in one folder. The episodes
// are collected and the text formats written into memory on the main thread; up to four
// background workers lay out the PDF episodes, each with fonts and a typesetter of its own, and
// once all have answered one job writes every file atomically, in serial order.

#include "app/state.h"
#include "app/task.h"
#include "documents/messages.h"
#include "serial/export_runs.h"

#include <darv/core/script.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace darv::app::serial {

// The most workers one export lays out its PDFs on; each builds its own fonts and typesetter.
inline constexpr std::size_t export_workers = 4;

// "Chai - Episode 01.fountain", zero-padded to `width` digits.
std::filesystem::path episode_file_path(const std::filesystem::path& folder, std::string_view base,
                                        std::uint64_t index, std::uint64_t width,
                                        documents::ExportFormat format);

EpisodeExportItem export_episode(const App& app, const std::filesystem::path& folder,
                                 std::string_view base, std::uint64_t index, std::uint64_t width,
                                 const core::Script& script);
// Collects every episode, decoding the stored ones and writing the text formats now.
EpisodeExport collect_episode_export(App& app, const std::filesystem::path& folder);

// The items of `job` worker `worker` of `workers` makes: every PDF item whose place in the
// list, counted among the PDF items, leaves that remainder. Interleaving keeps the workers
// busy alike and the early episodes ready first.
std::vector<std::size_t> worker_share(const EpisodeExport& job, std::size_t worker,
                                      std::size_t workers);
// Lays out and writes the PDFs of `share` into memory with a typesetter built on the calling
// thread; the first PDF error ends the share.
std::vector<documents::EpisodeFileMade> make_episode_files(const EpisodeExport& job,
                                                           const std::vector<std::size_t>& share);
// Writes every item in order, each atomically: the number of files written, or the text of the
// first error, before which every file stays and after which none is written.
documents::SerialExportResult
write_episode_files(const EpisodeExport& job,
                    const std::vector<std::optional<documents::EpisodeFileMade>>& made);
// The whole export on the calling thread, one worker's worth: what the runtime's workers would
// produce together.
documents::SerialExportResult export_pdf_task(const EpisodeExport& job);

// Starts the workers of a new run; each answers with a SerialExportPart. Without PDF items the
// files are written at once by one job answering SerialExportDone.
Task start_export_task(App& app, const std::filesystem::path& folder);
// A worker's answer; the last one of its run starts the job that writes the files.
Task on_export_part(App& app, const documents::SerialExportPart& part);

// True when the export panel's Export button exports every episode rather than the open one.
bool exports_every_episode(const App& app);
// Closes the overlays and asks for the folder; answers with the folder chosen, or none.
Task export_folder_dialog_task(App& app);
// The folder dialog's answer: nothing when cancelled, else the export job.
Task on_export_folder_chosen(App& app, const std::optional<std::string>& folder);

} // namespace darv::app::serial
