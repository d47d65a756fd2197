/*
 * Checks scripts packed into SQLite database images held in memory, and the episodes built from
 * such bytes. A script is turned into an image and read back, written to a file to inspect its
 * tables, or damaged to see the error. Images made for an episode lose profiles and the writing
 * log when they are written, not when they are read. An episode adds an id and a hash to the
 * bytes.
 */
#include "support/store_fixtures.h"

#include <darv/store/script_image.h>

#include <gtest/gtest.h>

#include <fstream>

namespace darv::store {
namespace {

TEST(ScriptImage, RoundTripsAWholeScript) {
    const auto script = testing::full_script();
    const auto image = script_to_blob(script);
    ASSERT_TRUE(image.has_value()) << image.error().message();
    const auto back = blob_to_script(*image);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, script);
    EXPECT_EQ(*episode_script_from_image(*image), script);
}

TEST(ScriptImage, HoldsOnlyTheScriptTablesWithFormatOne) {
    const auto image = script_to_blob(testing::full_script()).value();
    testing::TempDir dir;
    const auto file = dir.file("image.db");
    {
        // The inner scope closes the stream, so the bytes are on disk before the queries open the
        // file by path.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
    }
    // Rows of sqlite_master follow creation order here, so the list also fixes the order in which
    // the tables are made. Versions and episodes have no table in an image.
    EXPECT_EQ(testing::query_text(file, "SELECT group_concat(name, ',') FROM (SELECT name FROM "
                                        "sqlite_master WHERE type = 'table' ORDER BY rowid)"),
              "meta,title,blocks,notes,tags,revisions,scene_numbers,profiles,writing,writing_hours,"
              "page_locks,alternates,comments");
    // The script has alternates, but an image is never raised to format 2.
    EXPECT_EQ(testing::query_text(file, "SELECT value FROM meta WHERE key = 'format'"), "1");
}

TEST(ScriptImage, EpisodeImagesDropProfilesAndWritingLog) {
    const auto script = testing::full_script();
    const auto back = episode_script_from_image(episode_image_from_editor(script).value()).value();
    EXPECT_TRUE(back.profiles.empty());
    EXPECT_TRUE(back.writing.empty());
    auto expected = script;
    expected.profiles.clear();
    expected.writing.clear();
    EXPECT_EQ(back, expected);
}

TEST(ScriptImage, BadBytesGiveAnErrorAndAreNotTouched) {
    const auto image = script_to_blob(testing::long_script(400)).value();
    // Above 8192 bytes the image has more than two pages of 4096, so the cuts and the scribble
    // below hit data that the database needs.
    ASSERT_GT(image.size(), 8192u);
    std::vector<Bytes> bad = {
        {},
        Bytes(image.begin(), image.begin() + 100),
        Bytes(image.begin(), image.begin() + 4096),
        Bytes(image.begin(), image.end() - 4096),
        Bytes(5000, 0xAB),
    };
    // A page of the b-tree scribbled over.
    Bytes scribbled = image;
    // Bytes 4096 to 4103 stay as they were, so the page still begins like a b-tree page; the cast
    // keeps the low 8 bits of i * 7.
    for (std::size_t i = 4096 + 8; i < 8192; ++i)
        scribbled[i] = static_cast<std::uint8_t>(i * 7);
    bad.push_back(scribbled);
    // A header that claims a WAL file.
    Bytes wal = image;
    // Bytes 18 and 19 are the write and read versions in SQLite's file header; 2 stands for WAL,
    // which a database in memory cannot use.
    wal[18] = wal[19] = 2;
    bad.push_back(wal);
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        // The copy shows whether the call wrote into the caller's buffer.
        const Bytes before = bad[i];
        const auto result = blob_to_script(bad[i]);
        ASSERT_FALSE(result.has_value());
        EXPECT_TRUE(result.error().is_sqlite()) << result.error().message();
        EXPECT_EQ(bad[i], before);
    }
}

TEST(ScriptImage, ImagesOfNewerFormatsAreRefused) {
    // Built by hand because script_to_blob writes format 1. The error has to carry the number
    // found, 4.
    auto db = Database::open_memory().value();
    ASSERT_TRUE(db.execute("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                           "CREATE TABLE title (pos INTEGER PRIMARY KEY, key TEXT, value TEXT, "
                           "marks TEXT);"
                           "CREATE TABLE blocks (pos INTEGER PRIMARY KEY, kind, text, marks, dual, "
                           "page_break);"
                           "INSERT INTO meta VALUES ('format', '4');")
                    .has_value());
    EXPECT_EQ(blob_to_script(db.serialize().value()).error(), StoreError::newer_format(4));
}

TEST(Episode, HashesTheLengthAndBytesWithSipHash13) {
    const Bytes abc = {'a', 'b', 'c'};
    // The fixed value pins the hash, so a change in how the length or the bytes are fed to it
    // shows up here.
    EXPECT_EQ(image_hash(abc), 0x4aa3e4b34416e6c9ull);
    const auto episode = Episode::from_image(abc, 7);
    EXPECT_EQ(episode.id, 7);
    EXPECT_EQ(episode.hash, 0x4aa3e4b34416e6c9ull);
    EXPECT_EQ(Episode::from_image(7, abc), episode);

    // Identical bytes hash alike; copies share the bytes.
    const auto image = script_to_blob(testing::full_script()).value();
    const auto a = Episode::from_image(image, 1);
    const auto b = Episode::from_image(image, 2);
    // The ids differ, so equal hashes show that the id is not part of the hash.
    EXPECT_EQ(a.hash, b.hash);
    const auto copy = a;
    EXPECT_EQ(copy.image.get(), a.image.get());
    Bytes changed = image;
    changed.back() ^= 1;
    EXPECT_NE(Episode::from_image(changed, 1).hash, a.hash);
}

} // namespace
} // namespace darv::store
