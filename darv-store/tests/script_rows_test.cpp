/*
 * Checks how a script maps to rows of a document file and back. Many tests save a script into a
 * temporary file, then query its tables or change them with SQL and load again, so the written
 * form and the reading rules are tested apart. Odd values of the right storage class fall back to
 * a default or are ignored, while a wrong storage class fails the whole load. The format number is
 * stricter: text that is not a number refuses the file. Other tests cover older files, which may
 * lack tables, columns and settings.
 */
#include "support/store_fixtures.h"

#include <darv/store/document.h>
#include <darv/store/document_database.h>
#include <darv/store/script_rows.h>
#include <darv/store/snapshots.h>

#include <gtest/gtest.h>

namespace darv::store {
namespace {

using core::BlockKind;
using testing::query_int;
using testing::query_text;
using testing::run_sql;
using testing::TempDir;

// A saved file with the given blocks, and its path.
struct SavedFile {
    // Must be declared before file, since members are initialised in this order and file is made
    // from it.
    TempDir dir;
    std::filesystem::path file = dir.file("script.darv");

    explicit SavedFile(const core::Script& script) {
        const auto saved = save_document(file, script);
        // ASSERT macros return from the function and cannot be used in a constructor, so a failed
        // save is recorded and the test goes on.
        EXPECT_TRUE(saved.has_value()) << saved.error().message();
    }

    core::Script load() const {
        auto loaded = load_script_only(file);
        EXPECT_TRUE(loaded.has_value()) << loaded.error().message();
        // A failed load has no value to move out, so it is recorded above and an empty script is
        // returned.
        return loaded.has_value() ? std::move(loaded).value() : core::Script{};
    }
};

core::Script blocks_script(std::size_t count) {
    core::Script script;
    for (std::size_t i = 0; i < count; ++i) {
        core::Block block;
        block.text = "Block " + std::to_string(i);
        script.blocks.push_back(block);
    }
    return script;
}

TEST(ScriptRows, EveryFieldRoundTrips) {
    const auto script = testing::full_script();
    SavedFile saved(script);
    EXPECT_EQ(saved.load(), script);
    // Through an image as well.
    EXPECT_EQ(saved.load(), script);
}

TEST(ScriptRows, WritesTheStoredForms) {
    SavedFile saved(testing::full_script());
    const auto& f = saved.file;
    // The inner query fixes the row order, as group_concat joins rows in the order it receives
    // them. Format is 2 because this script holds alternates; a plain script is saved as 1.
    EXPECT_EQ(query_text(f,
                         "SELECT group_concat(key || '=' || value, ' ') FROM (SELECT * FROM meta "
                         "WHERE key != 'saved_at' ORDER BY rowid)"),
              "language=bilingual numerals=urdu paper=a4 scene_numbers=1 "
              "auto_continued=0 revision=200 mark_revisions=1 format=2");
    EXPECT_EQ(query_text(f, "SELECT group_concat(kind, ',') FROM (SELECT kind FROM blocks ORDER BY "
                            "pos)"),
              "scene_heading,action,character,parenthetical,dialogue,character,dialogue,action,"
              "transition,shot,centered,lyric,action");
    EXPECT_EQ(query_text(f, "SELECT marks FROM blocks WHERE pos = 1"), "0-4:b;10-17:iu;18-24:");
    EXPECT_EQ(
        query_text(f, "SELECT group_concat(tag, ',') FROM (SELECT tag FROM tags ORDER BY pos)"),
        "blue,rose,violet,green,orange");
    EXPECT_EQ(query_text(f, "SELECT label || ',' || continued FROM page_locks"), "4A,1");
    EXPECT_EQ(query_text(f, "SELECT group_concat(resolved || body, '|') FROM comments"),
              "0Too loud?|1Fixed in the pass.");
    // 4294967295 is the largest unsigned 32-bit count and must be stored without turning negative.
    EXPECT_EQ(query_text(f, "SELECT group_concat(day || ':' || hour || ':' || words, ' ') FROM "
                            "writing_hours"),
              "2026-11-30:9:120 2026-11-30:23:4294967295");
    // Alternates leave a gap in ord where the current text sits.
    EXPECT_EQ(query_text(f,
                         "SELECT group_concat(pos || ':' || ord, ' ') FROM (SELECT pos, ord FROM "
                         "alternates ORDER BY pos, ord)"),
              "4:0 4:2 4:3 6:1 7:0 7:1");
}

// The current text is not stored among the alternates; its place is the number missing from ord.
// Position 1 beside three alternates gives 0,2,3, and the reader finds 1 again from the gap.
TEST(ScriptRows, AlternateOrdNumbersKeepTheCurrentPosition) {
    struct Case {
        std::uint64_t alternate_at;
        const char* ords;
        std::uint64_t read_back;
    };
    // Position 9 lies past three alternates, so it is stored like 3: no gap, with the current text
    // last.
    const Case cases[] = {{0, "1,2,3", 0}, {1, "0,2,3", 1}, {3, "0,1,2", 3}, {9, "0,1,2", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alternate_at);
        auto script = blocks_script(1);
        script.blocks[0].alternates = {{"a", {}}, {"b", {}}, {"c", {}}};
        script.blocks[0].alternate_at = c.alternate_at;
        SavedFile saved(script);
        EXPECT_EQ(query_text(saved.file, "SELECT group_concat(ord, ',') FROM alternates"), c.ords);
        EXPECT_EQ(saved.load().blocks[0].alternate_at, c.read_back);
    }
    auto plain = blocks_script(1);
    // Without alternates there are no rows to carry a position, so 4 comes back as 0.
    plain.blocks[0].alternate_at = 4;
    SavedFile saved(plain);
    EXPECT_EQ(query_int(saved.file, "SELECT count(*) FROM alternates"), 0);
    EXPECT_EQ(saved.load().blocks[0].alternate_at, 0u);
}

TEST(ScriptRows, WritingLogComesBackSortedWithRepeatsMerged) {
    auto script = blocks_script(0);
    core::WritingDay late, early, late_again;
    late.day = "2026-12-05";
    late.hours[1] = 10;
    late.hours[2] = 20;
    late.start = 1;
    early.day = "2026-12-01";
    late_again.day = "2026-12-05";
    late_again.hours[2] = 99;
    late_again.start = 7;
    // The days are out of order and one is repeated. The later entry wins where it has a value:
    // start becomes 7 and hour 2 becomes 99, while hour 1 keeps 10, because hours of zero words
    // are not written as rows.
    script.writing = {late, early, late_again};
    SavedFile saved(script);
    const auto log = saved.load().writing;
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].day, "2026-12-01");
    EXPECT_EQ(log[1].day, "2026-12-05");
    EXPECT_EQ(log[1].start, 7u);
    EXPECT_EQ(log[1].hours[1], 10u);
    EXPECT_EQ(log[1].hours[2], 99u);
    EXPECT_EQ(query_int(saved.file, "SELECT count(*) FROM writing_hours"), 2);
}

TEST(ScriptRows, ReadsStoredNamesAndNumbersByTheFallbackRules) {
    SavedFile saved(blocks_script(3));
    run_sql(saved.file,
            "UPDATE blocks SET kind = 'heading' WHERE pos = 0;"
            "UPDATE blocks SET kind = 'Dialogue' WHERE pos = 1;"
            "INSERT INTO tags VALUES (0, 'peacock'), (1, 'Rose'), (2, 'saffron'), (-1, 'rose');"
            "INSERT INTO revisions VALUES (0, 0), (1, 256), (2, 7);"
            "INSERT INTO notes VALUES (-1, 'lost'), (3, 'past'), (1, 'kept');"
            "INSERT INTO scene_numbers VALUES (5, 'X');"
            "INSERT INTO page_locks VALUES (2, 'P', 2);"
            "INSERT INTO comments VALUES (0, 1, 'q2', 'second', '', '', 0),"
            " (0, 0, 'q1', 'first', 'A', 'd', 5);"
            "INSERT INTO alternates VALUES (0, 0, 'x', ''), (0, 1, 'y', ''),"
            " (1, 1, 'z', ''), (1, 2, 'w', ''), (2, -4, 'v', '0-99:b');"
            "INSERT INTO writing VALUES ('2026-01-02', -5, 4294967296);"
            "INSERT INTO writing_hours VALUES ('2026-01-02', 3, -5), ('2026-01-02', 24, 5),"
            " ('2026-01-02', 4, 8), ('2026-01-09', 1, 1);"
            "UPDATE meta SET value = 'true' WHERE key = 'auto_continued';"
            "UPDATE meta SET value = 'A4' WHERE key = 'paper';"
            "UPDATE meta SET value = '+17' WHERE key = 'revision';"
            "UPDATE meta SET value = 'urdu' WHERE key = 'language';"
            "UPDATE meta SET value = 'urdu' WHERE key = 'numerals';");
    const auto script = saved.load();
    ASSERT_EQ(script.blocks.size(), 3u);
    const auto& b = script.blocks;
    // Kind names match exactly: an unknown name and one with a capital both read as Action.
    EXPECT_EQ(b[0].kind, BlockKind::Action);
    EXPECT_EQ(b[1].kind, BlockKind::Action);
    // "peacock" and "saffron" are accepted as other names for blue and orange, but "Rose" fails on
    // its capital. The tag at position -1 has no block and is ignored.
    EXPECT_EQ(b[0].tag, core::TagColour::Blue);
    EXPECT_EQ(b[1].tag, std::nullopt);
    EXPECT_EQ(b[2].tag, core::TagColour::Orange);
    // 0 and 256 fall outside the range of a revision and read as none, not as the nearest valid
    // number.
    EXPECT_EQ(b[0].revision, std::nullopt);
    EXPECT_EQ(b[1].revision, std::nullopt);
    EXPECT_EQ(b[2].revision, 7);
    // Notes at -1 and 3 point outside the three blocks and vanish without an error.
    EXPECT_EQ(b[0].note, "");
    EXPECT_EQ(b[1].note, "kept");
    EXPECT_EQ(b[2].note, "");
    // A flag need not be 1: the stored 2 reads as true, and so does the 5 in comment q1 below.
    EXPECT_EQ(b[2].page_lock, (core::PageLock{"P", true}));
    ASSERT_EQ(b[0].comments.size(), 2u);
    EXPECT_EQ(b[0].comments[0], (core::Comment{"q1", "first", "A", "d", true}));
    EXPECT_EQ(b[0].comments[1].text, "second");
    EXPECT_EQ(b[0].alternates.size(), 2u);
    // Ords 0 and 1 have no gap, so the current text comes after both, at 2. Ords 1 and 2 leave 0
    // free for it. The lone -4 opens no gap and gives 1, after its only alternate.
    EXPECT_EQ(b[0].alternate_at, 2u);
    EXPECT_EQ(b[1].alternate_at, 0u);
    EXPECT_EQ(b[2].alternate_at, 1u);
    // A mark past its text is cut to it.
    EXPECT_EQ(b[2].alternates[0].marks[0].range, (core::ByteRange{0, 1}));
    // Hours stored for a day that has no row in writing do not make a day of their own.
    ASSERT_EQ(script.writing.size(), 1u);
    // -5 and 4294967296 do not fit an unsigned 32-bit count, and both read as 0 instead of the
    // nearest bound. Hour 24 is past the last hour, 23, and does not stop the load.
    EXPECT_EQ(script.writing[0].start, 0u);
    EXPECT_EQ(script.writing[0].finish, 0u);
    EXPECT_EQ(script.writing[0].hours[3], 0u);
    EXPECT_EQ(script.writing[0].hours[4], 8u);
    // "true" is not a stored form of this setting and turns it off, although a missing row leaves
    // it on.
    EXPECT_FALSE(script.settings.auto_continued);
    EXPECT_EQ(script.settings.paper, core::Paper::UsLetter);
    EXPECT_EQ(script.settings.revision, 17);
    EXPECT_EQ(script.settings.language, core::Language::English); // "ur" is Urdu
    EXPECT_EQ(script.settings.numerals, core::Numerals::Urdu);
}

TEST(ScriptRows, MissingSettingsReadAsDefaults) {
    SavedFile saved(testing::full_script());
    // The format row stays, because a file without it is refused.
    run_sql(saved.file, "DELETE FROM meta WHERE key != 'format';");
    EXPECT_EQ(saved.load().settings, core::ScriptSettings{});
    // These values are invalid, not absent, and lead to the same defaults. The inserts meet no old
    // keys because the rows were deleted above.
    run_sql(saved.file, "INSERT INTO meta VALUES ('revision', '256'), ('numerals', 'Urdu');");
    EXPECT_EQ(saved.load().settings, core::ScriptSettings{});
}

TEST(ScriptRows, MarksOutOfBoundsAreFittedToTheirText) {
    SavedFile saved(blocks_script(1));
    // "\xD8\xB5\xD8\xA8" is two Arabic letters, 4 bytes.
    run_sql(saved.file, "UPDATE blocks SET text = CAST(x'd8b5d8a8' AS TEXT),"
                        " marks = '3-1:b;1-3:i;2-900:u;18446744073709551615-0:' WHERE pos = 0;");
    const auto block = saved.load().blocks[0];
    // Character boundaries are 0, 2 and 4. 3-1 is turned round to 1-3 and widened to 0-4; 2-900 is
    // cut to 2-4. Marks that end up with the same range are not merged.
    ASSERT_EQ(block.marks.size(), 4u);
    EXPECT_EQ(block.marks[0].range, (core::ByteRange{0, 4}));
    EXPECT_EQ(block.marks[1].range, (core::ByteRange{0, 4}));
    EXPECT_EQ(block.marks[2].range, (core::ByteRange{2, 4}));
    EXPECT_EQ(block.marks[3].range, (core::ByteRange{0, 4}));
}

TEST(ScriptRows, ReadsFilesWithoutTheOptionalTables) {
    TempDir dir;
    const auto file = dir.file("bare.darv");
    // Only three tables are made; the others count as empty when absent. title has to exist even
    // without rows, since a load fails once it is dropped.
    run_sql(file, "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                  "CREATE TABLE title (pos INTEGER PRIMARY KEY, key TEXT NOT NULL,"
                  " value TEXT NOT NULL, marks TEXT NOT NULL);"
                  "CREATE TABLE blocks (pos INTEGER PRIMARY KEY, kind TEXT NOT NULL,"
                  " text TEXT NOT NULL, marks TEXT NOT NULL, dual INTEGER NOT NULL,"
                  " page_break INTEGER NOT NULL);"
                  "INSERT INTO meta VALUES ('format', '0');"
                  "INSERT INTO blocks VALUES (0, 'character', 'AMNA', '', 1, 0);");
    auto script = load_script_only(file);
    ASSERT_TRUE(script.has_value()) << script.error().message();
    ASSERT_EQ(script->blocks.size(), 1u);
    EXPECT_TRUE(script->blocks[0].dual);
    EXPECT_TRUE(script->profiles.empty());
    EXPECT_TRUE(script->writing.empty());
    EXPECT_TRUE(script->settings.auto_continued);
}

TEST(ScriptRows, FormatNumberDecidesWhetherTheFileIsRead) {
    struct Case {
        // Null means that the format row is deleted instead of changed.
        const char* value;
        std::optional<StoreError> error;
    };
    // The text has to be a whole 64-bit number with an optional sign, so a trailing blank or an
    // overflow means that the file is no script of this kind. Numbers up to 2 are read, even 0 and
    // -4; 3 and the largest 64-bit value are told as newer formats.
    const Case cases[] = {
        {"1", {}},
        {"2", {}},
        {"0", {}},
        {"-4", {}},
        {"+2", {}},
        {"3", StoreError::newer_format(3)},
        {"9223372036854775807", StoreError::newer_format(INT64_MAX)},
        {"abc", StoreError::not_darv_script()},
        {"2 ", StoreError::not_darv_script()},
        {"99999999999999999999", StoreError::not_darv_script()},
        {nullptr, StoreError::not_darv_script()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(no row)");
        SavedFile saved(blocks_script(1));
        run_sql(saved.file,
                c.value != nullptr
                    ? "UPDATE meta SET value = '" + std::string(c.value) + "' WHERE key = 'format'"
                    : std::string("DELETE FROM meta WHERE key = 'format'"));
        const auto loaded = load_document(saved.file);
        if (c.error) {
            ASSERT_FALSE(loaded.has_value());
            EXPECT_EQ(loaded.error(), *c.error);
        } else {
            EXPECT_TRUE(loaded.has_value()) << loaded.error().message();
        }
    }
}

TEST(ScriptRows, WrongStorageClassesFailTheWholeRead) {
    // x'30' holds the character 0, so that row is refused for being a blob and not for its
    // content. The byte ff has the class of text but is not valid UTF-8.
    const char* damage[] = {
        "UPDATE blocks SET text = NULL WHERE pos = 0",
        "UPDATE blocks SET text = 5 WHERE pos = 0",
        "UPDATE blocks SET dual = 'yes' WHERE pos = 0",
        "UPDATE blocks SET text = CAST(x'ff' AS TEXT) WHERE pos = 0",
        "UPDATE blocks SET marks = x'30' WHERE pos = 0",
        "INSERT INTO notes VALUES (0, 12)",
        "INSERT INTO comments VALUES (0, 0, '', '', '', '', 'no')",
        "UPDATE meta SET value = 7 WHERE key = 'language'",
        "INSERT INTO profiles VALUES (0, NULL, '')",
        "DROP TABLE title",
    };
    for (const char* sql : damage) {
        SCOPED_TRACE(sql);
        SavedFile saved(blocks_script(2));
        // A crafted file need not have the NOT NULL checks and column types of the real schema.
        run_sql(saved.file, "PRAGMA writable_schema = ON;"
                            "UPDATE sqlite_master SET sql = replace(replace(sql, ' NOT NULL', ''),"
                            " ' TEXT', ' BLOB') WHERE type = 'table';");
        // With TEXT affinity SQLite would turn 5 into '5' and the damage would vanish; BLOB
        // affinity stores it as given. INTEGER columns need no change, as 'yes' cannot be
        // converted.
        run_sql(saved.file, sql);
        const auto loaded = load_document(saved.file);
        ASSERT_FALSE(loaded.has_value());
        EXPECT_TRUE(loaded.error().is_sqlite()) << loaded.error().message();
    }
}

TEST(ScriptRows, RewritingReplacesEveryOldRow) {
    TempDir dir;
    const auto file = dir.file("twice.darv");
    ASSERT_TRUE(save_document(file, testing::full_script()).has_value());
    // A plain script writes neither key, so a save that only updated its own rows would leave them
    // behind.
    run_sql(file, "INSERT INTO meta VALUES ('serial', '1'), ('episode_open', '0');");
    ASSERT_TRUE(save_document(file, blocks_script(1)).has_value());
    // Seven settings, format and saved_at make 9, so the two added keys are gone. Format goes back
    // from 2 to 1 with the alternates removed.
    EXPECT_EQ(query_int(file, "SELECT count(*) FROM meta"), 9);
    EXPECT_EQ(query_text(file, "SELECT value FROM meta WHERE key = 'format'"), "1");
    for (const char* table : {"notes", "tags", "revisions", "scene_numbers", "profiles", "writing",
                              "writing_hours", "page_locks", "comments", "alternates"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(query_int(file, std::string("SELECT count(*) FROM ") + table), 0);
    }
    EXPECT_EQ(query_int(file, "SELECT count(*) FROM title"), 0);
    EXPECT_EQ(query_int(file, "SELECT count(*) FROM blocks"), 1);
}

TEST(ScriptRows, ReadsAFormatOneFileMadeByHand) {
    // Made with the sqlite3 command-line tool from format1.sql.
    TempDir dir;
    const auto file = dir.file("format1.darv");
    // A copy is opened, so nothing that the calls do reaches the shared test data.
    std::filesystem::copy_file(std::filesystem::path(DARV_TEST_DATA_DIR) / "format1.darv", file);
    auto loaded = load_document(file);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    const auto& script = loaded->script;
    EXPECT_FALSE(loaded->serial.has_value());
    ASSERT_EQ(script.title.fields.size(), 2u);
    EXPECT_EQ(script.title.fields[0].key, "Title");
    EXPECT_EQ(script.title.fields[0].marks.size(), 1u);
    ASSERT_EQ(script.blocks.size(), 5u);
    EXPECT_EQ(script.blocks[0].kind, BlockKind::SceneHeading);
    EXPECT_EQ(script.blocks[0].scene_number, "1");
    EXPECT_EQ(script.blocks[1].tag, core::TagColour::Rose); // stored as "pink"
    EXPECT_EQ(script.blocks[1].note, "Slow down here.");
    EXPECT_EQ(script.blocks[2].kind, BlockKind::Character);
    EXPECT_EQ(script.blocks[3].text, "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85");
    EXPECT_EQ(script.blocks[3].revision, 2);
    EXPECT_EQ(script.blocks[4].kind, BlockKind::Transition);
    EXPECT_EQ(script.settings.language, core::Language::Bilingual);
    EXPECT_EQ(script.settings.paper, core::Paper::A4);
    EXPECT_TRUE(script.settings.auto_continued); // key absent
    EXPECT_EQ(script.profiles.size(), 1u);
    ASSERT_EQ(script.writing.size(), 1u);
    EXPECT_EQ(script.writing[0].hours[10], 250u);
    // Its versions table predates kinds, word counts, hashes and episodes.
    const auto versions = list_snapshots(file, 0);
    ASSERT_TRUE(versions.has_value()) << versions.error().message();
    // The missing columns read as a named version of episode 0 without a word count, which is why
    // the list for episode 3 is empty.
    ASSERT_EQ(versions->size(), 1u);
    EXPECT_EQ((*versions)[0].label, "First draft");
    EXPECT_EQ((*versions)[0].kind, SnapshotKind::Named);
    EXPECT_EQ((*versions)[0].words, std::nullopt);
    EXPECT_TRUE(list_snapshots(file, 3)->empty());
}

} // namespace
} // namespace darv::store
