#pragma once

// Versions kept inside a document: whole script images with a label, a kind, a word count, the
// serial episode they belong to and a content hash. Named versions are kept until the user
// deletes them; of the automatic kinds only the newest 10 per episode remain, and an automatic
// version whose content equals the newest version of its episode is not stored at all.

#include <darv/core/script.h>
#include <darv/store/database.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::store {

enum class SnapshotKind : std::uint8_t { Named = 0, Daily = 1, Export = 2, Restore = 3 };

std::string_view snapshot_kind_name(SnapshotKind kind);
// Exactly "daily", "export" or "restore" give those kinds; every other text is Named.
SnapshotKind parse_snapshot_kind(std::string_view text);

// How many automatic versions of one episode are kept.
inline constexpr std::int64_t kept_automatic_versions = 10;

// One whole version row, as deleting it hands it back for undo.
struct Snapshot {
    std::int64_t id = 0;
    std::int64_t created = 0;
    std::string label;
    SnapshotKind kind = SnapshotKind::Named;
    std::optional<std::uint32_t> words;
    std::int64_t episode = 0;
    std::uint64_t hash = 0;
    Bytes script;

    bool operator==(const Snapshot&) const = default;
};

// One entry of the versions list (no image).
struct SnapshotInfo {
    std::int64_t id = 0;
    std::int64_t created = 0;
    std::string label;
    SnapshotKind kind = SnapshotKind::Named;
    std::optional<std::uint32_t> words;

    bool operator==(const SnapshotInfo&) const = default;
};

// The new id, or none when an automatic version was skipped as a duplicate.
StoreResult<std::optional<std::int64_t>> add_snapshot(const std::filesystem::path& path,
                                                      const core::Script& script,
                                                      std::string_view label, std::int64_t episode,
                                                      SnapshotKind kind);
StoreResult<std::int64_t> add_named_snapshot(const std::filesystem::path& path,
                                             const core::Script& script, std::string_view label,
                                             std::int64_t episode);
// Adds a daily version of the file's current content of the episode unless one was made at or
// after `since` (Unix seconds). None when not due.
StoreResult<std::optional<std::int64_t>>
add_daily_snapshot_if_due(const std::filesystem::path& path, std::int64_t episode,
                          std::string_view label, std::int64_t since);

// Newest first.
StoreResult<std::vector<SnapshotInfo>> list_snapshots(const std::filesystem::path& path,
                                                      std::int64_t episode);
StoreResult<core::Script> snapshot_script(const std::filesystem::path& path, std::int64_t id);
// Deletes the row and returns it whole, so that `restore_snapshot_row` can undo the deletion.
StoreResult<Snapshot> take_snapshot(const std::filesystem::path& path, std::int64_t id);
StoreResult<void> restore_snapshot_row(const std::filesystem::path& path, const Snapshot& row);
// Gives the version a label and makes it named, so it is never pruned.
StoreResult<void> name_snapshot(const std::filesystem::path& path, std::int64_t id,
                                std::string_view label);

} // namespace darv::store
