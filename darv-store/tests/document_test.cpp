/*
 * Checks what a document holds after saves and loads: the script, the serial with its other
 * episodes, the origin losses and the meta rows that describe them. The open episode lives in the
 * script tables, while the others are stored as images in the episodes table, numbered around the
 * gap it leaves. Tests save through the store, often alter the file with raw SQL behind its back,
 * and then load or save again to see what was kept, mended, rewritten or refused. The last ones
 * cover failure and concurrency: a save takes effect whole or not at all, a load sees one state,
 * and triggers or views in the file do not run.
 */
#include "support/store_fixtures.h"

#include <darv/store/document.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace darv::store {
namespace {

using testing::query_int;
using testing::query_text;
using testing::run_sql;
using testing::TempDir;

// Makes a script of one block in which everything but the text keeps its default. It has no
// alternates, so the script by itself does not raise the format to 2.
core::Script titled(const std::string& text) {
    core::Script script;
    core::Block block;
    block.text = text;
    script.blocks.push_back(block);
    return script;
}

// Turns the text into an image the way an episode leaves the editor. value() throws if that fails,
// so a broken image ends the test at once.
Episode episode(const std::string& text, std::int64_t id) {
    return Episode::from_image(episode_image_from_editor(titled(text)).value(), id);
}

// Gives pairs of position and id, such as "0:1 2:3"; the missing position in the middle is that of
// the open episode.
std::string episode_rows(const std::filesystem::path& file) {
    return query_text(file, "SELECT group_concat(pos || ':' || id, ' ') FROM (SELECT pos, id FROM "
                            "episodes ORDER BY pos)");
}

// Reads the raw text of the row, before any parsing by the store, so the tests can tell "1" from
// "01".
std::string meta(const std::filesystem::path& file, const std::string& key) {
    return query_text(file, "SELECT value FROM meta WHERE key = '" + key + "'");
}

TEST(Document, SavesAndLoadsAPlainScript) {
    TempDir dir;
    const auto file = dir.file("plain.darv");
    const auto script = testing::full_script();
    ASSERT_TRUE(save_document(file, script).has_value());
    const auto loaded = load_document(file).value();
    EXPECT_EQ(loaded.script, script);
    EXPECT_FALSE(loaded.serial.has_value());
    EXPECT_EQ(meta(file, "format"), "2"); // a block has alternates

    // The format follows the content of each save and may go down again; the file does not stay at
    // the highest format it ever had.
    ASSERT_TRUE(save_document(file, titled("no alternates")).has_value());
    EXPECT_EQ(meta(file, "format"), "1");
}

// A new file made in memory is the file a save into a new path makes: the same tables and
// columns, the same rows, and a document the store reads and writes again like any other.
TEST(Document, ImageOfANewDocumentIsTheFileASaveMakes) {
    TempDir dir;
    // One episode before the open one, none after it. The ids 4, 7 and 9 are neither positions nor
    // consecutive, so mixing up an id with a position would show.
    Serial serial;
    serial.before.push_back(episode("first", 4));
    serial.episode_id = 7;
    serial.next_episode_id = 9;
    const auto script = testing::full_script();

    const auto saved = dir.file("saved.darv");
    ASSERT_TRUE(save_document(saved, script, serial).has_value());
    const auto image = document_image(script, serial);
    ASSERT_TRUE(image.has_value()) << image.error().message();
    const auto written = dir.file("written.darv");
    {
        // The scope closes the stream so that the whole image is written before SQLite opens the
        // file.
        std::ofstream out(written, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image->data()),
                  static_cast<std::streamsize>(image->size()));
    }
    const std::string schema = "SELECT group_concat(name || ':' || sql, '|') FROM "
                               "(SELECT name, sql FROM sqlite_master ORDER BY name)";
    // The comparison covers the SQL text of each table, so the in-memory path has to create its
    // tables with the same statements as the save.
    EXPECT_EQ(query_text(written, schema), query_text(saved, schema));
    for (const char* key : {"format", "serial", "episode_id", "episode_open", "next_episode_id"})
        EXPECT_EQ(meta(written, key), meta(saved, key)) << key;
    const auto loaded = load_document(written);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(loaded->script, script);
    EXPECT_EQ(loaded->serial, serial);
    EXPECT_EQ(query_text(written, "PRAGMA journal_mode"), "delete");
    // Being readable is not enough: the checks a save makes for foreign files must accept the
    // written image too.
    EXPECT_TRUE(save_document(written, titled("again")).has_value());
}

// Text that is not UTF-8 (a surrogate as an old Final Draft import made it, a stray byte) is
// mended on the way in, so the saved document and its versions always open again.
TEST(Document, TextThatIsNotUtf8IsMendedSoTheDocumentOpens) {
    TempDir dir;
    const auto file = dir.file("mended.darv");
    // This is U+FFFD, the replacement character, which takes three bytes in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    // The surrogate is three bytes, none of them valid here, and each is replaced on its own.
    // Three bytes thus become nine, and all text after them moves by six.
    core::Script script = titled("A\xED\xA0\x80Z bold");
    // The mark is given in byte offsets of the unmended text. Its ends move with the text: 5 + 6 =
    // 11 and 9 + 6 = 15. Without that shift the mark would cover other characters and could start
    // inside one.
    script.blocks[0].marks = {{{5, 9}, {true, false, false}}};
    script.blocks[0].note = "note \xFF";
    ASSERT_TRUE(save_document(file, script).has_value());
    const auto loaded = load_document(file);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(loaded->script.blocks[0].text, "A" + r + r + r + "Z bold");
    EXPECT_EQ(loaded->script.blocks[0].marks[0].range, (core::ByteRange{11, 15})); // "bold"
    EXPECT_EQ(loaded->script.blocks[0].note, "note " + r);

    // An episode image of such a script opens too.
    Serial serial;
    // The byte C3 opens a two-byte character whose second byte is absent, so this covers text that
    // breaks off at its end.
    serial.after.push_back(episode("B\xC3", 2));
    serial.episode_id = 1;
    serial.next_episode_id = 3;
    ASSERT_TRUE(save_document(file, script, serial).has_value());
    const auto with_episodes = load_document(file);
    ASSERT_TRUE(with_episodes.has_value()) << with_episodes.error().message();
    ASSERT_TRUE(with_episodes->serial.has_value());
    // The load hands over an episode as an image, so its text has to be decoded before it can be
    // compared.
    const auto other = episode_script_from_image(*with_episodes->serial->after[0].image);
    ASSERT_TRUE(other.has_value()) << other.error().message();
    EXPECT_EQ(other->blocks[0].text, "B" + r);
}

// What the work's first file held that no table keeps lasts as long as the document: through
// a save that states it, into a new file made in memory and beside a serial, and goes with a
// save that states none. Names the value could not give back as they were are not written.
TEST(Document, KeepsWhatTheOriginFileHeldThatNoTableKeeps) {
    TempDir dir;
    const auto file = dir.file("origin.darv");
    // The names are stored in one meta value, joined by single spaces, which is why a name that is
    // empty or holds a space cannot be kept.
    const std::vector<std::string> losses = {"sections", "boneyard"};
    ASSERT_TRUE(save_document(file, titled("a"), std::nullopt, losses).has_value());
    EXPECT_EQ(meta(file, "origin_losses"), "sections boneyard");
    EXPECT_EQ(load_document(file).value().origin_losses, losses);

    Serial serial;
    serial.after = {episode("b", 2)};
    serial.episode_id = 1;
    serial.next_episode_id = 3;
    // Written out, "two words" would come back as two names and the empty one would vanish, so
    // both are dropped and the row holds "notes" and "fonts" in their order.
    const std::vector<std::string> odd = {"notes", "", "two words", "fonts"};
    ASSERT_TRUE(save_document(file, titled("a"), serial, odd).has_value());
    const auto loaded = load_document(file).value();
    EXPECT_EQ(loaded.origin_losses, (std::vector<std::string>{"notes", "fonts"}));
    EXPECT_EQ(loaded.serial, serial);

    const auto image = document_image(titled("a"), std::nullopt, losses);
    ASSERT_TRUE(image.has_value()) << image.error().message();
    const auto written = dir.file("written.darv");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the load below.
    std::ofstream(written, std::ios::binary)
        .write(reinterpret_cast<const char*>(image->data()),
               static_cast<std::streamsize>(image->size()));
    EXPECT_EQ(load_document(written).value().origin_losses, losses);

    // Leaving the argument out means that there are no losses, not that the old ones stay: the row
    // itself is deleted.
    ASSERT_TRUE(save_document(file, titled("a")).has_value());
    EXPECT_EQ(query_int(file, "SELECT count(*) FROM meta WHERE key = 'origin_losses'"), 0);
    EXPECT_TRUE(load_document(file).value().origin_losses.empty());

    // A value written by hand with runs of spaces reads as its words.
    run_sql(file, "INSERT INTO meta VALUES ('origin_losses', '  sections   notes ')");
    // Splitting must skip empty pieces. The blanks at both ends and the run of three in the middle
    // would otherwise give empty names.
    EXPECT_EQ(load_document(file).value().origin_losses,
              (std::vector<std::string>{"sections", "notes"}));
}

TEST(Document, SavesASerialAndRewritesOnlyChangedEpisodes) {
    TempDir dir;
    const auto file = dir.file("serial.darv");
    Serial serial;
    serial.before = {episode("one", 1)};
    serial.after = {episode("three", 3), episode("four", 4)};
    serial.episode_id = 2;
    serial.next_episode_id = 5;
    ASSERT_TRUE(save_document(file, titled("two"), serial).has_value());
    // The open episode, id 2, has position 1 because one episode comes before it. It has no row
    // here, as its script is in the script tables, so the numbers go from 0 to 2.
    EXPECT_EQ(episode_rows(file), "0:1 2:3 3:4");
    EXPECT_EQ(meta(file, "serial"), "1");
    EXPECT_EQ(meta(file, "episode_id"), "2");
    // This is the position of the open episode, equal to the number of episodes before it. A load
    // needs it to split the rows into before and after.
    EXPECT_EQ(meta(file, "episode_open"), "1");
    EXPECT_EQ(meta(file, "next_episode_id"), "5");
    // The script has no alternates; it is the presence of further episodes that asks for format 2
    // here.
    EXPECT_EQ(meta(file, "format"), "2");

    const auto loaded = load_document(file).value();
    ASSERT_TRUE(loaded.serial.has_value());
    EXPECT_EQ(*loaded.serial, serial);
    EXPECT_EQ(loaded.script, titled("two"));

    // An unchanged episode's row is left alone: scribble on it behind the store's back.
    run_sql(file, "UPDATE episodes SET script = x'00' WHERE pos = 2");
    // The same serial is saved again. If the store rewrote the row, the real image would replace
    // the single zero byte, so its survival proves that the row was skipped.
    ASSERT_TRUE(save_document(file, titled("two"), serial).has_value());
    EXPECT_EQ(query_text(file, "SELECT hex(script) FROM episodes WHERE pos = 2"), "00");
    // A changed one is rewritten.
    serial.after[0] = episode("three, revised", 3);
    ASSERT_TRUE(save_document(file, titled("two"), serial).has_value());
    // Position 2 now holds a readable image again, so the change of content was noticed although
    // id and position stayed the same.
    EXPECT_EQ(load_document(file).value().serial->after[0], serial.after[0]);
}

TEST(Document, SwitchingTheOpenEpisodeMovesOnlyWhatChanged) {
    TempDir dir;
    const auto file = dir.file("switch.darv");
    const auto one = episode("one", 10);
    const auto two = episode("two", 20);
    Serial serial;
    // The rows are 0:10 and 1:20, and the open episode 30 has position 2.
    serial.before = {one, two};
    serial.episode_id = 30;
    ASSERT_TRUE(save_document(file, titled("three"), serial).has_value());
    EXPECT_EQ(episode_rows(file), "0:10 1:20");
    run_sql(file, "UPDATE episodes SET script = x'00' WHERE pos = 1"); // marks the row untouched

    // Open the first episode; the third goes back into an image.
    Serial switched;
    // Episode 10 is now open at position 0, so its row must go and a row for 30 must appear at
    // position 2. Episode 20 keeps position 1 and its content, so its row has to stay as it is.
    switched.after = {two, episode("three", 30)};
    switched.episode_id = 10;
    switched.next_episode_id = 31;
    ASSERT_TRUE(save_document(file, titled("one"), switched).has_value());
    EXPECT_EQ(episode_rows(file), "1:20 2:30");
    // The marker is still there, so the switch did not delete and refill the whole table.
    EXPECT_EQ(query_text(file, "SELECT hex(script) FROM episodes WHERE pos = 1"), "00");
    // Nothing comes before the open episode any more, so its position is 0.
    EXPECT_EQ(meta(file, "episode_open"), "0");
}

TEST(Document, SavingAPlainScriptOverASerialDropsTheSerial) {
    TempDir dir;
    const auto file = dir.file("was-serial.darv");
    Serial serial;
    serial.after = {episode("b", 2)};
    serial.episode_id = 1;
    ASSERT_TRUE(save_document(file, titled("a"), serial).has_value());
    ASSERT_TRUE(save_document(file, titled("a")).has_value());
    EXPECT_EQ(query_int(file, "SELECT count(*) FROM episodes"), 0);
    // All four keys have to go. The serial row alone decides whether a load sees a serial, but the
    // others would be left behind as stale values.
    EXPECT_EQ(query_int(file, "SELECT count(*) FROM meta WHERE key IN ('serial', 'episode_id', "
                              "'episode_open', 'next_episode_id')"),
              0);
    EXPECT_FALSE(load_document(file).value().serial.has_value());
}

TEST(Document, ASerialOfOneEpisodeKeepsFormatOne) {
    TempDir dir;
    const auto file = dir.file("one.darv");
    Serial serial;
    // Zero is a valid id for the open episode and must come back as such.
    serial.episode_id = 0;
    serial.next_episode_id = 1;
    ASSERT_TRUE(save_document(file, titled("a"), serial).has_value());
    // With no other episode there is no image to store, so the serial rows in meta alone do not
    // raise the format.
    EXPECT_EQ(meta(file, "format"), "1");
    EXPECT_EQ(meta(file, "serial"), "1");
    EXPECT_EQ(query_int(file, "SELECT count(*) FROM episodes"), 0);
    EXPECT_EQ(load_document(file).value().serial, serial);
}

TEST(Document, ReadsSerialMetaByItsRules) {
    // sql alters a freshly saved serial; the last three fields say what the load must make of it
    // and are not looked at when is_serial is false.
    struct Case {
        const char* name;
        const char* sql;
        bool is_serial;
        std::size_t before;
        std::int64_t episode_id;
        std::int64_t next_id;
    };
    // The saved ids are 3, 5 and 7 with 9 as the next. Serial must be exactly "1". A next id that
    // is missing or too low is raised above the largest id in use: 7 + 1 = 8, or 40 + 1 = 41 when
    // the open id is 40. A missing open position counts as 0, and an id that does not parse, such
    // as "7 ", reads as 0.
    const Case cases[] = {
        {"not marked serial", "DELETE FROM meta WHERE key = 'serial'", false, 0, 0, 0},
        {"serial true", "UPDATE meta SET value = 'true' WHERE key = 'serial'", false, 0, 0, 0},
        {"serial 01", "UPDATE meta SET value = '01' WHERE key = 'serial'", false, 0, 0, 0},
        {"as saved", "", true, 1, 5, 9},
        {"next id too small", "UPDATE meta SET value = '2' WHERE key = 'next_episode_id'", true, 1,
         5, 8},
        {"next id missing", "DELETE FROM meta WHERE key = 'next_episode_id'", true, 1, 5, 8},
        {"no open position", "DELETE FROM meta WHERE key = 'episode_open'", true, 0, 5, 9},
        {"plus sign", "UPDATE meta SET value = '+7' WHERE key = 'episode_id'", true, 1, 7, 9},
        {"trailing blank", "UPDATE meta SET value = '7 ' WHERE key = 'episode_id'", true, 1, 0, 9},
        {"hex", "UPDATE meta SET value = '0x7' WHERE key = 'episode_id'", true, 1, 0, 9},
        {"open id is the largest",
         "UPDATE meta SET value = '40' WHERE key = 'episode_id';"
         "DELETE FROM meta WHERE key = 'next_episode_id'",
         true, 1, 40, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory, so the shared file name still means a new file and no
        // case sees the changes of another.
        TempDir dir;
        const auto file = dir.file("meta.darv");
        Serial serial;
        serial.before = {episode("a", 3)};
        serial.after = {episode("c", 7)};
        serial.episode_id = 5;
        serial.next_episode_id = 9;
        ASSERT_TRUE(save_document(file, titled("b"), serial).has_value());
        run_sql(file, c.sql);
        const auto loaded = load_document(file).value();
        ASSERT_EQ(loaded.serial.has_value(), c.is_serial);
        if (!c.is_serial)
            continue;
        EXPECT_EQ(loaded.serial->before.size(), c.before);
        // Whatever the meta rows say, both stored episodes must come back; a bad position may
        // regroup them but not lose one.
        EXPECT_EQ(loaded.serial->before.size() + loaded.serial->after.size(), 2u);
        EXPECT_EQ(loaded.serial->episode_id, c.episode_id);
        EXPECT_EQ(loaded.serial->next_episode_id, c.next_id);
    }
}

TEST(Document, MalformedEpisodeRowsFailTheLoad) {
    TempDir dir;
    const auto file = dir.file("bad-episode.darv");
    Serial serial;
    serial.after = {episode("b", 2)};
    ASSERT_TRUE(save_document(file, titled("a"), serial).has_value());
    // Editing sqlite_master changes the declaration in place: the script column loses its BLOB
    // type and its NOT NULL while the rows stay as they are.
    run_sql(file, "PRAGMA writable_schema = ON;"
                  "UPDATE sqlite_master SET sql = replace(sql, 'script BLOB NOT NULL', 'script')"
                  " WHERE name = 'episodes';");
    run_sql(file, "UPDATE episodes SET script = 'text, not an image'");
    const auto loaded = load_document(file);
    ASSERT_FALSE(loaded.has_value());
    // A row of the wrong type fails the whole load. Dropping the episode quietly would let the
    // next save remove it for good.
    EXPECT_TRUE(loaded.error().is_sqlite());
}

TEST(Document, AFailedSaveKeepsThePreviousContent) {
    TempDir dir;
    const auto file = dir.file("keep.darv");
    Serial serial;
    serial.after = {episode("b", 2)};
    ASSERT_TRUE(save_document(file, testing::full_script(), serial).has_value());
    // A row that the writer's insert will collide with makes the save fail half way.
    run_sql(file, "PRAGMA writable_schema = ON;"
                  "UPDATE sqlite_master SET sql = replace(sql, 'note TEXT NOT NULL',"
                  " 'note TEXT NOT NULL CHECK (length(note) < 5)') WHERE name = 'notes';");
    // The CHECK applies to rows written from now on, so existing notes stay valid and the new save
    // fails when it inserts a note of five or more characters. This save has no serial and would
    // have dropped the stored one.
    const auto failed = save_document(file, testing::full_script());
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().is_sqlite());
    const auto loaded = load_document(file).value();
    EXPECT_EQ(loaded.script, testing::full_script());
    // Both saves carry the same script, so it cannot show which one is in the file. The serial
    // can: had part of the failed save been kept, its episode might be gone.
    ASSERT_TRUE(loaded.serial.has_value());
    EXPECT_EQ(loaded.serial->after.size(), 1u);
}

TEST(Document, ASaveWaitsForAnotherConnectionsWriteLock) {
    TempDir dir;
    const auto file = dir.file("shared.darv");
    ASSERT_TRUE(save_document(file, titled("first")).has_value());

    // Another connection (an autosave) holds the write lock for a moment.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, and the update stays uncommitted, so the save
    // below starts while the lock is held.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE blocks SET text = 'other'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // The commit comes after 300 milliseconds. The save has to wait that long instead of failing
    // as busy. The main thread leaves this connection alone until the join, so it is used by one
    // thread at a time.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    const auto saved = save_document(file, titled("second"));
    release.join();
    sqlite3_close(other);
    // Checked after the join and the close, because a failing ASSERT returns from the test, and
    // destroying a thread that is not joined ends the program.
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    // The other connection committed its own text first; the save then replaced it in full.
    EXPECT_EQ(load_script_only(file).value(), titled("second"));
}

TEST(Document, ALoadWhileAnotherConnectionWritesSeesOneState) {
    TempDir dir;
    const auto file = dir.file("reading.darv");
    ASSERT_TRUE(save_document(file, testing::long_script(300)).has_value());
    // Atomic because the main thread sets it while the writer reads it; a plain bool would be a
    // data race.
    std::atomic<bool> stop{false};
    // The file starts with the long script and the first write is the full one, so from the start
    // each save replaces the content with something different.
    std::thread writer([&] {
        bool flip = false;
        while (!stop) {
            ASSERT_TRUE(
                save_document(file, flip ? testing::long_script(300) : testing::full_script())
                    .has_value());
            flip = !flip;
        }
    });
    for (int i = 0; i < 20; ++i) {
        const auto loaded = load_script_only(file);
        ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
        // Either script is right, since the timing decides which one is found. A load that mixed
        // blocks or tables of two saves would equal neither.
        EXPECT_TRUE(*loaded == testing::long_script(300) || *loaded == testing::full_script());
    }
    stop = true;
    writer.join();
}

TEST(Document, CraftedTriggersAndViewsNeverRun) {
    TempDir dir;
    const auto file = dir.file("crafted.darv");
    ASSERT_TRUE(save_document(file, titled("a")).has_value());
    // The triggers copy each deleted or inserted block text into spy, so a save that replaced the
    // blocks would leave a trace there.
    run_sql(file, "CREATE TABLE spy (v);"
                  "CREATE TRIGGER spy_delete AFTER DELETE ON blocks BEGIN"
                  " INSERT INTO spy VALUES (old.text); END;"
                  "CREATE TRIGGER spy_insert AFTER INSERT ON blocks BEGIN"
                  " INSERT INTO spy VALUES (new.text); END;");
    // Tables and triggers no Darv makes are not Darv's: the file is refused, and nothing it
    // holds runs on the read either.
    EXPECT_TRUE(save_document(file, titled("b")).error().is_not_darv_script());
    // Reading is less strict than saving: the script still loads although the extra table and
    // triggers make the save refuse the file.
    EXPECT_EQ(load_script_only(file).value(), titled("a"));
    EXPECT_EQ(query_int(file, "SELECT count(*) FROM spy"), 0);

    // A view standing in for a script table is not read as one.
    const auto viewed = dir.file("viewed.darv");
    // The view has the right name and all the columns of a blocks table, so a plain SELECT from it
    // would work. The refusal must come from looking at what kind of object it is.
    run_sql(viewed, "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                    "INSERT INTO meta VALUES ('format', '1');"
                    "CREATE TABLE real_blocks (pos, kind, text, marks, dual, page_break);"
                    "CREATE VIEW blocks AS SELECT * FROM real_blocks;");
    EXPECT_TRUE(load_document(viewed).error().is_not_darv_script());
    const auto saved = save_document(viewed, titled("c"));
    EXPECT_FALSE(saved.has_value());
}

} // namespace
} // namespace darv::store
