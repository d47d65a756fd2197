/*
 * Checks versions of a script kept inside its document file: adding, listing, taking out,
 * restoring, naming and the daily copy. A version belongs to an episode, and the duplicate check
 * and pruning look at that episode alone. Automatic kinds are skipped when the content hash equals
 * that of the newest version and are limited to ten, while named ones stay. Old version tables are
 * read as they are and brought up to date when a version is written. The last test holds the write
 * lock on a second connection to show that writes wait for it.
 */
#include "support/store_fixtures.h"

#include <darv/store/content_hash.h>
#include <darv/store/document.h>
#include <darv/store/script_image.h>
#include <darv/store/snapshots.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace darv::store {
namespace {

using testing::query_int;
using testing::query_text;
using testing::run_sql;
using testing::TempDir;

core::Script text_script(const std::string& text) {
    core::Script script;
    core::Block block;
    block.text = text;
    script.blocks.push_back(block);
    return script;
}

// A saved document with one block of text.
struct VersionedFile {
    TempDir dir;
    std::filesystem::path file = dir.file("versions.darv");

    // "start" is what a daily version takes until a test saves something else.
    VersionedFile() { EXPECT_TRUE(save_document(file, text_script("start")).has_value()); }

    std::optional<std::int64_t> add(const core::Script& script, SnapshotKind kind,
                                    std::int64_t episode = 0, const std::string& label = "v") {
        // The result has two layers: an error fails the test, while an empty id means that the
        // version was skipped as a duplicate. Both return nullopt, but only the error is recorded
        // as a failure.
        const auto id = add_snapshot(file, script, label, episode, kind);
        EXPECT_TRUE(id.has_value()) << id.error().message();
        return id.has_value() ? *id : std::nullopt;
    }

    std::vector<SnapshotInfo> list(std::int64_t episode = 0) const {
        auto list = list_snapshots(file, episode);
        EXPECT_TRUE(list.has_value()) << list.error().message();
        return list.has_value() ? *list : std::vector<SnapshotInfo>{};
    }

    std::string kinds(std::int64_t episode) const {
        // Oldest first, unlike list(), which gives the newest first.
        return query_text(file, "SELECT group_concat(kind, ',') FROM (SELECT kind FROM snapshots "
                                "WHERE episode = " +
                                    std::to_string(episode) + " ORDER BY id)");
    }
};

TEST(Snapshots, AddsReadsAndListsVersions) {
    VersionedFile f;
    const auto script = testing::full_script();
    const auto id = add_named_snapshot(f.file, script, "Table read", 0);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*snapshot_script(f.file, *id), script);
    const auto list = f.list();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, *id);
    EXPECT_EQ(list[0].label, "Table read");
    EXPECT_EQ(list[0].kind, SnapshotKind::Named);
    EXPECT_EQ(list[0].words, 34u);
    // The time comes from the clock, so only a lower bound can be tested.
    EXPECT_GT(list[0].created, 1700000000);
    // SQLite integers are signed, so a hash with its top bit set is stored as a negative number;
    // the cast brings back the same 64 bits.
    EXPECT_EQ(static_cast<std::uint64_t>(query_int(f.file, "SELECT hash FROM snapshots")),
              version_content_hash(script));

    // An unknown id is an error, not an empty script.
    const auto missing = snapshot_script(f.file, *id + 100);
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().is_sqlite());
}

TEST(Snapshots, SkipsAutomaticDuplicatesOfTheNewestVersion) {
    VersionedFile f;
    const auto a = text_script("a");
    EXPECT_TRUE(f.add(a, SnapshotKind::Export).has_value());
    EXPECT_FALSE(f.add(a, SnapshotKind::Export).has_value());
    EXPECT_FALSE(f.add(a, SnapshotKind::Daily).has_value());
    // Named versions are never skipped, and count as the newest for the next check.
    EXPECT_TRUE(f.add(a, SnapshotKind::Named).has_value());
    EXPECT_FALSE(f.add(a, SnapshotKind::Restore).has_value());
    // Another episode compares with its own newest version.
    EXPECT_TRUE(f.add(a, SnapshotKind::Export, 4).has_value());
    // A writing-log change is no content change.
    auto logged = a;
    // The content hash has to leave the writing log out, or an unchanged script would get a new
    // version after each stretch of writing.
    logged.writing.push_back(core::WritingDay{"2026-12-01", {}, 1, 2});
    EXPECT_FALSE(f.add(logged, SnapshotKind::Export).has_value());
    EXPECT_TRUE(f.add(text_script("b"), SnapshotKind::Export).has_value());
    // A newest row written before hashes were kept (hash 0) never matches.
    run_sql(f.file, "UPDATE snapshots SET hash = 0");
    EXPECT_TRUE(f.add(text_script("b"), SnapshotKind::Export).has_value());
    // The four skipped calls left no rows, and the version of episode 4 is not counted here.
    EXPECT_EQ(f.kinds(0), "export,named,export,export");
}

TEST(Snapshots, PrunesAutomaticVersionsPerEpisode) {
    VersionedFile f;
    // This is the oldest row of episode 3, so age alone would remove it first.
    f.add(text_script("named"), SnapshotKind::Named, 3);
    f.add(text_script("other episode"), SnapshotKind::Export, 5);
    std::vector<std::int64_t> ids;
    // The texts differ, so no call is skipped as a duplicate and there is an id to dereference.
    // Even numbers are exports and odd ones daily; both kinds share the one limit of ten.
    for (int i = 0; i < 10; ++i)
        ids.push_back(*f.add(text_script("auto " + std::to_string(i)),
                             i % 2 ? SnapshotKind::Daily : SnapshotKind::Export, 3));
    EXPECT_EQ(query_int(f.file, "SELECT count(*) FROM snapshots WHERE episode = 3"), 11);
    // The eleventh automatic version, a restore one, removes the oldest automatic one only.
    f.add(text_script("restore"), SnapshotKind::Restore, 3);
    EXPECT_EQ(query_int(f.file, "SELECT count(*) FROM snapshots WHERE episode = 3 AND kind != "
                                "'named'"),
              10);
    EXPECT_EQ(
        query_int(f.file, "SELECT count(*) FROM snapshots WHERE id = " + std::to_string(ids[0])),
        0);
    EXPECT_EQ(f.kinds(3),
              "named,daily,export,daily,export,daily,export,daily,export,daily,restore");
    EXPECT_EQ(f.kinds(5), "export");
    // A named version prunes too, but never itself.
    f.add(text_script("named 2"), SnapshotKind::Named, 3);
    // Two named and ten automatic versions make 12.
    EXPECT_EQ(query_int(f.file, "SELECT count(*) FROM snapshots WHERE episode = 3"), 12);
}

TEST(Snapshots, DailyVersionOncePerPeriodOfTheFilesOwnContent) {
    VersionedFile f;
    const auto since = std::int64_t{1000};
    // Due means that the episode has no daily version since the given time. There is none yet, so
    // one is made.
    const auto first = add_daily_snapshot_if_due(f.file, 0, "Daily", since);
    ASSERT_TRUE(first.has_value()) << first.error().message();
    ASSERT_TRUE(first->has_value());
    // The version holds what the file held, not what the caller is about to save.
    EXPECT_EQ(*snapshot_script(f.file, **first), text_script("start"));
    ASSERT_TRUE(save_document(f.file, text_script("changed")).has_value());
    // The first version is newer than 1000 and survived the save, so changed content alone does
    // not make another one due.
    EXPECT_FALSE(add_daily_snapshot_if_due(f.file, 0, "Daily", since)->has_value());
    // A new period makes it due again.
    EXPECT_TRUE(add_daily_snapshot_if_due(f.file, 0, "Daily", INT64_MAX / 2).has_value());
    // Moving the version back before 1000 makes a new one due, and the new text below keeps the
    // duplicate check from skipping it.
    run_sql(f.file, "UPDATE snapshots SET created = 0");
    ASSERT_TRUE(save_document(f.file, text_script("changed again")).has_value());
    EXPECT_TRUE(add_daily_snapshot_if_due(f.file, 0, "Daily", since)->has_value());
}

TEST(Snapshots, DailyVersionOfAStoredEpisode) {
    TempDir dir;
    const auto file = dir.file("serial.darv");
    Serial serial;
    // Episode 8 is stored as an image, while 7 is open and lives in the main tables. A daily
    // version has to pick its source by the episode id.
    serial.after = {
        Episode::from_image(episode_image_from_editor(text_script("second")).value(), 8)};
    serial.episode_id = 7;
    ASSERT_TRUE(save_document(file, text_script("first"), serial).has_value());

    const auto stored = add_daily_snapshot_if_due(file, 8, "Daily", 0).value();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*snapshot_script(file, *stored), text_script("second"));
    // Asked before the second version is added, while the table has a single row.
    EXPECT_EQ(query_int(file, "SELECT episode FROM snapshots"), 8);
    const auto open = add_daily_snapshot_if_due(file, 7, "Daily", 0).value();
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(*snapshot_script(file, *open), text_script("first"));
    // An episode that is neither open nor stored.
    EXPECT_FALSE(add_daily_snapshot_if_due(file, 99, "Daily", 0).value().has_value());
    // Without an episode_id key the main tables are episode 0.
    run_sql(file, "DELETE FROM meta WHERE key = 'episode_id'");
    const auto zero = add_daily_snapshot_if_due(file, 0, "Daily", 0).value();
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(*snapshot_script(file, *zero), text_script("first"));
}

TEST(Snapshots, ReadsOldVersionTables) {
    TempDir dir;
    const auto file = dir.file("old.darv");
    const auto image = script_to_blob(text_script("old")).value();
    std::string hex;
    for (const auto byte : image) {
        static const char digits[] = "0123456789abcdef";
        // The high half goes first, as an x'..' literal needs it: byte 0x53 becomes "53".
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    run_sql(file, "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                  "CREATE TABLE blocks (pos INTEGER PRIMARY KEY, kind TEXT NOT NULL, text TEXT NOT"
                  " NULL, marks TEXT NOT NULL, dual INTEGER NOT NULL, page_break INTEGER NOT NULL);"
                  "CREATE TABLE title (pos INTEGER PRIMARY KEY, key TEXT NOT NULL, value TEXT NOT"
                  " NULL, marks TEXT NOT NULL);"
                  "INSERT INTO meta VALUES ('format', '1');"
                  "INSERT INTO blocks VALUES (0, 'action', 'now', '', 0, 0);");
    // No versions table at all.
    EXPECT_TRUE(list_snapshots(file, 0)->empty());
    // The call has to work without a versions table. Tables it may create are dropped below, so
    // that an older one can take their place.
    EXPECT_TRUE(add_daily_snapshot_if_due(file, 0, "Daily", 0).has_value());
    run_sql(file, "DROP TABLE IF EXISTS snapshots; DROP TABLE IF EXISTS episodes;"
                  "CREATE TABLE snapshots (id INTEGER PRIMARY KEY AUTOINCREMENT, created INTEGER"
                  " NOT NULL, label TEXT NOT NULL, script BLOB NOT NULL);"
                  "INSERT INTO snapshots (created, label, script) VALUES (9, 'old', x'" +
                      hex +
                      "');"
                      "ALTER TABLE snapshots ADD COLUMN kind TEXT NOT NULL DEFAULT 'daily';");
    // Kept to show later that listing, reading and a daily check that finds nothing due leave the
    // old schema alone.
    const auto schema = query_text(file, "SELECT group_concat(sql) FROM sqlite_master");
    // Kind column but no episode column: every version is episode 0's.
    const auto list = list_snapshots(file, 0).value();
    ASSERT_EQ(list.size(), 1u);
    // The added column defaults to daily, so the old row reads as such; without a words column the
    // count is empty.
    EXPECT_EQ(list[0].kind, SnapshotKind::Daily);
    EXPECT_EQ(list[0].words, std::nullopt);
    EXPECT_TRUE(list_snapshots(file, 2)->empty());
    EXPECT_EQ(*snapshot_script(file, list[0].id), text_script("old"));
    // The old daily version was created at 9, later than the given 0, so nothing is due.
    EXPECT_FALSE(add_daily_snapshot_if_due(file, 0, "Daily", 0)->has_value());
    EXPECT_EQ(query_text(file, "SELECT group_concat(sql) FROM sqlite_master"), schema);
    // The next version written migrates the table.
    EXPECT_FALSE(add_daily_snapshot_if_due(file, 4, "Daily", 0)->has_value());
    ASSERT_TRUE(add_named_snapshot(file, text_script("new"), "n", 0).has_value());
    // The old row still belongs to episode 0 after the migration and is listed beside the new one.
    EXPECT_EQ(list_snapshots(file, 0)->size(), 2u);
}

TEST(Snapshots, KindTextsAndWordCountsReadByTheirRules) {
    VersionedFile f;
    // A new table hands out ids 1 to 7, on which the updates and the expected order rest. Each
    // text is one word, hence the counts of 1.
    for (int i = 0; i < 7; ++i)
        f.add(text_script(std::to_string(i)), SnapshotKind::Named);
    run_sql(f.file, "UPDATE snapshots SET kind = 'Daily', words = -1 WHERE id = 1;"
                    "UPDATE snapshots SET kind = '', words = 4294967296 WHERE id = 2;"
                    "UPDATE snapshots SET kind = 'restore', words = 4294967295 WHERE id = 3;"
                    "UPDATE snapshots SET kind = 'export', words = 0 WHERE id = 4;"
                    "UPDATE snapshots SET kind = 'daily' WHERE id = 5;"
                    "UPDATE snapshots SET kind = 'EXPORT' WHERE id = 6;");
    const auto list = f.list();
    ASSERT_EQ(list.size(), 7u);
    struct Expect {
        SnapshotKind kind;
        std::optional<std::uint32_t> words;
    };
    // This runs from id 7 down to id 1. Kind names match exactly, so 'EXPORT', '' and 'Daily' read
    // as named. A count of 0 is a real count and 4294967295 still fits; -1 and 4294967296 read as
    // no count.
    const Expect expected[] = {
        {SnapshotKind::Named, 1},
        {SnapshotKind::Named, 1},
        {SnapshotKind::Daily, 1},
        {SnapshotKind::Export, 0},
        {SnapshotKind::Restore, 4294967295u},
        {SnapshotKind::Named, std::nullopt},
        {SnapshotKind::Named, std::nullopt},
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].id, static_cast<std::int64_t>(7 - i)); // newest first
        EXPECT_EQ(list[i].kind, expected[i].kind);
        EXPECT_EQ(list[i].words, expected[i].words);
    }
}

TEST(Snapshots, TakeRestoreAndName) {
    VersionedFile f;
    const auto id = *f.add(testing::full_script(), SnapshotKind::Export, 0, "Exported PDF");
    f.add(text_script("later"), SnapshotKind::Named);
    // Taking returns the row and removes it, so one version is left and a second take of the same
    // id fails.
    const auto taken = take_snapshot(f.file, id);
    ASSERT_TRUE(taken.has_value()) << taken.error().message();
    EXPECT_EQ(taken->label, "Exported PDF");
    EXPECT_EQ(taken->kind, SnapshotKind::Export);
    EXPECT_EQ(taken->hash, version_content_hash(testing::full_script()));
    EXPECT_EQ(f.list().size(), 1u);
    EXPECT_TRUE(take_snapshot(f.file, id).error().is_sqlite());

    // The row goes back under its old id; with a new one the next take by id would fail.
    ASSERT_TRUE(restore_snapshot_row(f.file, *taken).has_value());
    const auto again = take_snapshot(f.file, id).value();
    EXPECT_EQ(again, *taken);
    ASSERT_TRUE(restore_snapshot_row(f.file, again).has_value());
    EXPECT_EQ(*snapshot_script(f.file, id), testing::full_script());

    // Renaming makes a version named: later exports never prune it.
    ASSERT_TRUE(name_snapshot(f.file, id, "Keeper").has_value());
    // Twelve exports pass the limit of ten, and this version is the oldest, so it would be the
    // first to go if it still counted as an export.
    for (int i = 0; i < 12; ++i)
        f.add(text_script("export " + std::to_string(i)), SnapshotKind::Export);
    const auto list = f.list();
    const auto kept = std::find_if(list.begin(), list.end(),
                                   [&](const SnapshotInfo& info) { return info.id == id; });
    ASSERT_NE(kept, list.end());
    EXPECT_EQ(kept->label, "Keeper");
    EXPECT_EQ(kept->kind, SnapshotKind::Named);
    // Naming an id that does not exist is no error, unlike taking it.
    EXPECT_TRUE(name_snapshot(f.file, 9999, "nobody").has_value());
}

TEST(Snapshots, WritesWaitForAnotherConnectionsWriteLock) {
    // Each of these reads before it writes; a read transaction that then asks for the write lock
    // would fail at once with "database is locked" instead of waiting.
    VersionedFile f;
    const auto id = *f.add(text_script("x"), SnapshotKind::Named);
    const std::function<bool()> writes[] = {
        [&] {
            return add_snapshot(f.file, text_script("y"), "e", 0, SnapshotKind::Export).has_value();
        },
        [&] { return take_snapshot(f.file, id).has_value(); },
        [&] { return add_daily_snapshot_if_due(f.file, 0, "d", 0).has_value(); },
    };
    for (std::size_t i = 0; i < std::size(writes); ++i) {
        SCOPED_TRACE(i);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(f.file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(other, 5000);
        // BEGIN IMMEDIATE takes the write lock at once, and the update gives the commit something
        // to write although the values stay the same.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE meta SET value = value", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        // Starts as an error, so a commit that never ran cannot pass.
        int commit = SQLITE_ERROR;
        // The lock is held for 300 ms while the tested call runs on this thread. No ASSERT may
        // stand between here and join(), since destroying a thread that is still joinable ends the
        // program.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            commit = sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
        const bool ok = writes[i]();
        // The thread uses other and sets commit, so closing the one or reading the other before
        // the join would race with it.
        release.join();
        sqlite3_close(other);
        EXPECT_TRUE(ok);
        EXPECT_EQ(commit, SQLITE_OK);
    }
}

} // namespace
} // namespace darv::store
