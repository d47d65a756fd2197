/*
 * Adds, lists, reads, removes, puts back and names saved versions of a script, which are rows of
 * the document's snapshots table. The operations open the database by path on every call and keep
 * nothing in memory between calls. The writers go through open_document and name the newer columns
 * outright, while the listing and the daily check use open_existing and fit their SQL to the
 * columns they find. Automatic versions are skipped when they repeat the newest one and are pruned
 * to a fixed number per episode; named ones are exempt from both.
 */
#include "clock.h"

#include <darv/core/scene_labels.h>
#include <darv/store/content_hash.h>
#include <darv/store/document_database.h>
#include <darv/store/script_image.h>
#include <darv/store/script_rows.h>
#include <darv/store/snapshots.h>

#include <limits>

namespace darv::store {

namespace {

// A count outside the 32-bit range reads as none instead of wrapping: -1 marks an unknown count,
// and 4294967296 would otherwise come back as 0.
std::optional<std::uint32_t> stored_words(std::int64_t value) {
    if (value < 0 || value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// The inverse of stored_words: no count is written as -1, which is also the column's default.
std::int64_t words_column(const std::optional<std::uint32_t>& words) {
    return words ? static_cast<std::int64_t>(*words) : -1;
}

// The kind and word expressions and the episode filter for files with or without the newer
// snapshot columns.
struct SnapshotColumns {
    std::string kind = "kind";
    std::string words = "words";
    std::string episode_filter = "episode = ?1";
};

// The strings are spliced into the SQL text, so they must stay fixed expressions and never carry
// outside input. A file without the kind column lists its versions as named and without a word
// count.
StoreResult<SnapshotColumns> snapshot_columns(Database& db) {
    SnapshotColumns columns;
    if (!DARV_TRY(column_exists(db, "snapshots", "kind"))) {
        columns.kind = "'named'";
        columns.words = "-1";
    } else if (!DARV_TRY(column_exists(db, "snapshots", "words"))) {
        // A migration that stopped half way leaves a kind column without a words column.
        columns.words = "-1";
    }
    // Without an episode column the rows belong to episode 0: "?1 = 0" holds for every row when
    // episode 0 is asked for and for none otherwise. It also keeps ?1 in the statement, so callers
    // bind the same way in both cases.
    if (!DARV_TRY(column_exists(db, "snapshots", "episode")))
        columns.episode_filter = "?1 = 0";
    return columns;
}

// The episode's current script as the file holds it, or none when the file does not hold it.
StoreResult<std::optional<core::Script>> stored_episode_script(Database& db, std::int64_t episode) {
    std::int64_t open_id = 0;
    // A missing or unreadable entry leaves the open episode at 0, so a request for episode 0 then
    // reads the document's own script.
    if (const auto value = DARV_TRY(meta_value(db, "episode_id")))
        open_id = parse_meta_integer(*value).value_or(0);
    if (open_id == episode)
        return std::optional<core::Script>(DARV_TRY(read_script(db)));
    if (!DARV_TRY(table_exists(db, "episodes")))
        return std::optional<core::Script>();
    // Episodes other than the open one are kept as script images in their own table; an id without
    // a row gives none, not an error.
    auto query = DARV_TRY(db.prepare("SELECT script FROM episodes WHERE id = ?1"));
    DARV_TRY(query.bind_all(episode));
    if (!DARV_TRY(query.step()))
        return std::optional<core::Script>();
    const auto image = DARV_TRY(query.blob(0));
    return std::optional<core::Script>(DARV_TRY(blob_to_script(image)));
}

} // namespace

std::string_view snapshot_kind_name(SnapshotKind kind) {
    switch (kind) {
    case SnapshotKind::Named:
        return "named";
    case SnapshotKind::Daily:
        return "daily";
    case SnapshotKind::Export:
        return "export";
    case SnapshotKind::Restore:
        return "restore";
    }
    return "named";
}

// Unknown text becomes Named instead of an error, so one odd row does not make a whole listing
// fail.
SnapshotKind parse_snapshot_kind(std::string_view text) {
    if (text == "daily")
        return SnapshotKind::Daily;
    if (text == "export")
        return SnapshotKind::Export;
    if (text == "restore")
        return SnapshotKind::Restore;
    return SnapshotKind::Named;
}

// Returns the new id, or none when an automatic version would repeat the newest one. The
// comparison, the insert and the pruning share one transaction, so an error on the way leaves the
// table as it was.
StoreResult<std::optional<std::int64_t>> add_snapshot(const std::filesystem::path& path,
                                                      const core::Script& script,
                                                      std::string_view label, std::int64_t episode,
                                                      SnapshotKind kind) {
    auto db = DARV_TRY(open_document(path));
    // SQLite integers are signed, so the hash is stored by its bit pattern: a hash with all 64
    // bits set becomes -1. take_snapshot casts it back.
    const auto hash = static_cast<std::int64_t>(version_content_hash(script));
    auto transaction = DARV_TRY(Transaction::begin(db));
    if (kind != SnapshotKind::Named) {
        // The newest row counts whatever its kind, so an automatic version right after a named one
        // with the same content is skipped. Only that row is compared: content that goes from A to
        // B and back to A is stored again.
        auto newest = DARV_TRY(
            db.prepare("SELECT hash FROM snapshots WHERE episode = ?1 ORDER BY id DESC LIMIT 1"));
        DARV_TRY(newest.bind_all(episode));
        if (DARV_TRY(newest.step()) && DARV_TRY(newest.integer(0)) == hash)
            return std::optional<std::int64_t>();
    }
    const auto image = DARV_TRY(script_to_blob(script));
    // The cap keeps the cast to a signed integer from turning a huge count negative.
    const auto words = static_cast<std::int64_t>(std::min<std::uint64_t>(
        core::script_word_count(script), std::numeric_limits<std::int64_t>::max()));
    auto insert = DARV_TRY(
        db.prepare("INSERT INTO snapshots (created, label, script, episode, kind, words, hash)\n"
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    DARV_TRY(insert.run_with(unix_seconds_now(), label, image, episode, snapshot_kind_name(kind),
                             words, hash));
    const std::int64_t id = db.last_insert_rowid();
    // The limit is shared by the automatic kinds of one episode. With a limit of 3 and automatic
    // ids 2, 5, 6 and 9, the subquery keeps 9, 6 and 5, and row 2 is deleted.
    auto prune = DARV_TRY(
        db.prepare("DELETE FROM snapshots WHERE episode = ?1 AND kind != 'named' AND id NOT IN (\n"
                   "SELECT id FROM snapshots WHERE episode = ?1 AND kind != 'named'\n"
                   "ORDER BY id DESC LIMIT ?2)"));
    DARV_TRY(prune.run_with(episode, kept_automatic_versions));
    DARV_TRY(transaction.commit());
    return std::optional<std::int64_t>(id);
}

StoreResult<std::int64_t> add_named_snapshot(const std::filesystem::path& path,
                                             const core::Script& script, std::string_view label,
                                             std::int64_t episode) {
    const auto id = DARV_TRY(add_snapshot(path, script, label, episode, SnapshotKind::Named));
    assert(id.has_value()); // named versions are never skipped
    return *id;
}

// Returns none in two cases: a daily version from `since` or later exists, or the file does not
// hold the episode. add_snapshot may also return none, when the content has not changed since the
// newest version.
StoreResult<std::optional<std::int64_t>>
add_daily_snapshot_if_due(const std::filesystem::path& path, std::int64_t episode,
                          std::string_view label, std::int64_t since) {
    std::optional<core::Script> script;
    {
        // The block ends the read transaction before add_snapshot opens the file again to write.
        auto db = DARV_TRY(open_existing(path));
        auto reading = DARV_TRY(ReadTransaction::begin(db));
        // A file without the kind column cannot hold a daily version, so the check is left out and
        // the version counts as due.
        if (DARV_TRY(column_exists(db, "snapshots", "kind"))) {
            const bool has_episode = DARV_TRY(column_exists(db, "snapshots", "episode"));
            auto due = DARV_TRY(
                db.prepare(has_episode ? "SELECT EXISTS(SELECT 1 FROM snapshots\n"
                                         "WHERE episode = ?1 AND kind = 'daily' AND created >= ?2)"
                                       : "SELECT EXISTS(SELECT 1 FROM snapshots\n"
                                         "WHERE ?1 = 0 AND kind = 'daily' AND created >= ?2)"));
            DARV_TRY(due.bind_all(episode, since));
            DARV_TRY(due.step_row());
            if (DARV_TRY(due.integer(0)) != 0)
                return std::optional<std::int64_t>();
        }
        script = DARV_TRY(stored_episode_script(db, episode));
    }
    if (!script)
        return std::optional<std::int64_t>();
    return add_snapshot(path, *script, label, episode, SnapshotKind::Daily);
}

// Gives the newest version first, without loading the scripts. A file that has no snapshots table
// yet gives an empty list.
StoreResult<std::vector<SnapshotInfo>> list_snapshots(const std::filesystem::path& path,
                                                      std::int64_t episode) {
    auto db = DARV_TRY(open_existing(path));
    std::vector<SnapshotInfo> list;
    if (!DARV_TRY(table_exists(db, "snapshots")))
        return list;
    const auto columns = DARV_TRY(snapshot_columns(db));
    auto query = DARV_TRY(db.prepare("SELECT id, created, label, " + columns.kind + ", " +
                                     columns.words + " FROM snapshots WHERE " +
                                     columns.episode_filter + " ORDER BY id DESC"));
    DARV_TRY(query.bind_all(episode));
    while (DARV_TRY(query.step())) {
        SnapshotInfo info;
        info.id = DARV_TRY(query.integer(0));
        info.created = DARV_TRY(query.integer(1));
        info.label = DARV_TRY(query.text(2));
        info.kind = parse_snapshot_kind(DARV_TRY(query.text(3)));
        info.words = stored_words(DARV_TRY(query.integer(4)));
        list.push_back(std::move(info));
    }
    return list;
}

StoreResult<core::Script> snapshot_script(const std::filesystem::path& path, std::int64_t id) {
    auto db = DARV_TRY(open_existing(path));
    auto query = DARV_TRY(db.prepare("SELECT script FROM snapshots WHERE id = ?1"));
    DARV_TRY(query.bind_all(id));
    DARV_TRY(query.step_row());
    const auto image = DARV_TRY(query.blob(0));
    return blob_to_script(image);
}

// Reads the full row and deletes it in one transaction, so the caller holds exactly what was
// removed and can hand it to restore_snapshot_row.
StoreResult<Snapshot> take_snapshot(const std::filesystem::path& path, std::int64_t id) {
    auto db = DARV_TRY(open_document(path));
    auto transaction = DARV_TRY(Transaction::begin(db));
    auto query = DARV_TRY(db.prepare("SELECT id, created, label, kind, words, episode, hash, "
                                     "script FROM snapshots WHERE id = ?1"));
    DARV_TRY(query.bind_all(id));
    DARV_TRY(query.step_row());
    Snapshot row;
    row.id = DARV_TRY(query.integer(0));
    row.created = DARV_TRY(query.integer(1));
    row.label = DARV_TRY(query.text(2));
    row.kind = parse_snapshot_kind(DARV_TRY(query.text(3)));
    row.words = stored_words(DARV_TRY(query.integer(4)));
    row.episode = DARV_TRY(query.integer(5));
    row.hash = static_cast<std::uint64_t>(DARV_TRY(query.integer(6)));
    row.script = DARV_TRY(query.blob(7));
    // Ends the read before its row is deleted, so the query is not left open on the table during
    // the delete and the commit.
    query.reset();
    auto remove = DARV_TRY(db.prepare("DELETE FROM snapshots WHERE id = ?1"));
    DARV_TRY(remove.run_with(id));
    DARV_TRY(transaction.commit());
    return row;
}

// Writes the row back under its old id, which also returns it to its old place in the listing; a
// row already using that id is replaced. The script bytes go in undecoded. Nothing is pruned here,
// so the automatic versions can exceed their limit until the next add_snapshot.
StoreResult<void> restore_snapshot_row(const std::filesystem::path& path, const Snapshot& row) {
    auto db = DARV_TRY(open_document(path));
    auto insert = DARV_TRY(db.prepare("INSERT OR REPLACE INTO snapshots (id, created, label, "
                                      "script, episode, kind, words, hash)\n"
                                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    return insert.run_with(row.id, row.created, row.label, row.script, row.episode,
                           snapshot_kind_name(row.kind), words_column(row.words),
                           static_cast<std::int64_t>(row.hash));
}

// Setting the kind to 'named' also takes an automatic version out of the pruning in add_snapshot,
// so it is kept from then on.
StoreResult<void> name_snapshot(const std::filesystem::path& path, std::int64_t id,
                                std::string_view label) {
    auto db = DARV_TRY(open_document(path));
    auto update =
        DARV_TRY(db.prepare("UPDATE snapshots SET label = ?2, kind = 'named' WHERE id = ?1"));
    return update.run_with(id, label);
}

} // namespace darv::store
