#pragma once

// A ".darv" document as a whole: the open script in the file's own tables and, for a serial, the
// other episodes as image rows. Saving is one transaction that rewrites the script and only the
// episode rows that changed.

#include <darv/core/script.h>
#include <darv/store/load_limits.h>
#include <darv/store/script_image.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace darv::store {

// The stored episodes around the open one. Positions count from 0 in reading order: `before`
// holds positions 0 .. before.size() - 1, the open episode sits at before.size(), `after`
// follows it.
struct Serial {
    std::vector<Episode> before;
    std::vector<Episode> after;
    std::int64_t episode_id = 0;      // the open episode, held in the main tables
    std::int64_t next_episode_id = 1; // the id the next new episode gets

    bool operator==(const Serial&) const = default;
};

struct Document {
    core::Script script;
    std::optional<Serial> serial;
    // What the file the work was first read from (another program's) held that a script has no
    // place for, by names the caller chooses (non-empty, without spaces): kept with the document
    // so that an export back into that program's format can still say what it leaves out. Empty
    // for work begun in Darv. Stored in meta as "origin_losses", the names joined by spaces.
    std::vector<std::string> origin_losses;

    bool operator==(const Document&) const = default;
};

// Reads the document; one past a limit is refused with TooLarge before its rows are read.
StoreResult<Document> load_document(const std::filesystem::path& path,
                                    const LoadLimits& limits = {});
StoreResult<core::Script> load_script_only(const std::filesystem::path& path);

// Every save states the document's origin losses: the script tables and meta are rewritten
// whole, so a save without them leaves a document that has none.
StoreResult<void> save_document(const std::filesystem::path& path, const core::Script& script,
                                const std::optional<Serial>& serial = std::nullopt,
                                std::span<const std::string> origin_losses = {});

// The bytes of a new ".darv" file holding what `save_document` writes into a new file, made in
// memory: a caller can then put the file on disk in one step, so that no half-written database
// or journal ever lies under a name the writer sees.
StoreResult<Bytes> document_image(const core::Script& script,
                                  const std::optional<Serial>& serial = std::nullopt,
                                  std::span<const std::string> origin_losses = {});

} // namespace darv::store
