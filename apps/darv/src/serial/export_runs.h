#pragma once

// The records of an export of every episode: the files to write, and the runs whose workers are
// still making them. A run's items are copies taken when the folder was chosen, so the writer
// may go on editing while its workers lay out the episodes.

#include "documents/messages.h"

#include <darv/core/script.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace darv::app::serial {

// What a worker needs to make one episode's PDF.
struct PdfJob {
    core::Script script;
    std::optional<std::string> character; // "Highlight lines for"
    bool operator==(const PdfJob&) const = default;
};

// One file to write: its finished bytes, or what makes its PDF.
struct EpisodeExportItem {
    std::filesystem::path path;
    std::variant<std::string, PdfJob> content;
    bool operator==(const EpisodeExportItem&) const = default;
};

// Everything one export owns; its workers read it and touch no App state.
struct EpisodeExport {
    std::vector<EpisodeExportItem> items;
    std::string watermark;                 // laid out by each worker when not blank
    std::vector<documents::UnreadableEpisode> unreadable; // episodes whose image cannot be read
    std::filesystem::path fonts_folder;
    bool operator==(const EpisodeExport&) const = default;
};

// An export whose workers have not all answered. Files are written only once every worker has,
// in serial order, so the first failure leaves exactly the files before it.
struct EpisodeExportRun {
    std::filesystem::path folder;
    std::shared_ptr<const EpisodeExport> job;
    std::size_t workers_left = 0;
    std::vector<std::optional<documents::EpisodeFileMade>> made; // by item
};

struct EpisodeExports {
    std::map<std::uint64_t, EpisodeExportRun> running;
    std::uint64_t next_run = 1;
};

} // namespace darv::app::serial
