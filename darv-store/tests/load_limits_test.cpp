/*
 * Checks that a load stops at caller-given limits on text bytes and block count, and that the
 * error names the limit passed. The main test saves a one-block document, grows it through SQL and
 * loads it with a limit of 4096 bytes; refused files are then loaded again without one. Other
 * tests fix the edge of the block count, the rank of the format check above the limits, and the
 * room left for episode images bigger than the text limit.
 */
#include "support/store_fixtures.h"

#include <darv/store/document.h>

#include <gtest/gtest.h>

namespace darv::store {
namespace {

using testing::run_sql;
using testing::TempDir;

// A text of n bytes made by the database itself, so a large one never passes through the test.
std::string text_of(std::size_t bytes) {
    // hex() writes two digits a byte, and the extra byte covers odd sizes: 5 asks for 3 zero
    // bytes, gets 6 digits and is cut to 5. For 4096 it is 2049 bytes and 4098 digits, cut to
    // 4096.
    return "substr(hex(zeroblob(" + std::to_string(bytes / 2 + 1) + ")), 1, " +
           std::to_string(bytes) + ")";
}

core::Script one_block_script() {
    core::Script script;
    core::Block block;
    block.text = "INT. HOUSE - DAY";
    script.blocks.push_back(block);
    return script;
}

TEST(LoadLimits, RefusesTextPastTheLimitWhereverItLies) {
    constexpr std::uint64_t limit = 4096;
    struct Case {
        std::string name;
        std::string sql; // run on a saved document of one 16-byte block
        bool refused;
    };
    // Added positions start at 1 because the saved block already holds 0. The 300 rows carry 4500
    // bytes of text together while none comes near 4096 alone, so only a running sum can refuse
    // them.
    const Case cases[] = {
        {"many blocks that add up",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
         " INSERT INTO blocks SELECT i, 'action', 'sixteen bytes..', '', 0, 0 FROM n;",
         true},
        {"one block far past the limit", "UPDATE blocks SET text = " + text_of(1 << 20) + ";",
         true},
        {"a note", "INSERT INTO notes VALUES (0, " + text_of(limit) + ");", true},
        {"a comment's body",
         "INSERT INTO comments VALUES (0, 0, 'q', " + text_of(limit) + ", 'a', '2024-01-01', 0);",
         true},
        {"the marks of a block", "UPDATE blocks SET marks = " + text_of(limit) + ";", true},
        {"a meta value", "INSERT INTO meta VALUES ('urdu', " + text_of(limit) + ");", true},
        {"a title value", "INSERT INTO title VALUES (0, 'Title', " + text_of(limit) + ", '');",
         true},
        {"a profile", "INSERT INTO profiles VALUES (0, 'NIDA', " + text_of(limit) + ");", true},
        // The settings rows and the block take about 120 bytes of the limit.
        {"a note just within", "INSERT INTO notes VALUES (0, " + text_of(limit - 200) + ");",
         false},
        {"versions, which a load does not read",
         "INSERT INTO snapshots (created, label, script) VALUES (1, 'v', zeroblob(1 << 20));",
         false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.file(c.name + ".darv");
        ASSERT_TRUE(save_document(file, one_block_script()).has_value());
        run_sql(file, c.sql);
        const auto loaded = load_document(file, {.text_bytes = limit});
        if (c.refused) {
            ASSERT_FALSE(loaded.has_value());
            EXPECT_EQ(loaded.error(), StoreError::too_large(LoadLimit::TextBytes, limit));
        } else {
            // GoogleTest evaluates the streamed message only on failure, so error() is not called
            // on a loaded document.
            EXPECT_TRUE(loaded.has_value()) << loaded.error().message();
        }
        // Without limits the same file loads, so the refusal is the limit's alone.
        if (c.refused) {
            EXPECT_TRUE(load_document(file).has_value());
        }
    }
}

TEST(LoadLimits, CountsBlocksAndTellsOtherFaultsFirst) {
    TempDir dir;
    const auto file = dir.file("blocks.darv");
    core::Script script;
    script.blocks.resize(11);
    ASSERT_TRUE(save_document(file, script).has_value());
    // Eleven blocks are refused at 10 and pass at 11, so the limit itself is still allowed.
    EXPECT_EQ(load_document(file, {.blocks = 10}).error(),
              StoreError::too_large(LoadLimit::Blocks, 10));
    EXPECT_TRUE(load_document(file, {.blocks = 11}).has_value());

    // A newer document is told as that, however much it holds.
    run_sql(file, "UPDATE meta SET value = '3' WHERE key = 'format';");
    // Both limits of 1 are exceeded too, so this answer shows that the format number ranks before
    // them.
    EXPECT_TRUE(load_document(file, {.text_bytes = 1, .blocks = 1}).error().is_newer_format());
}

TEST(LoadLimits, LeaveTheConnectionAbleToReadLargeEpisodes) {
    // An episode image is larger than the text limit allows one value to be while measuring.
    TempDir dir;
    const auto file = dir.file("serial.darv");
    core::Script episode_script;
    for (int i = 0; i < 400; ++i) {
        core::Block block;
        block.text = "EXT. ROOFTOP - NIGHT " + std::to_string(i);
        episode_script.blocks.push_back(block);
    }
    Serial serial;
    serial.episode_id = 1;
    serial.next_episode_id = 3;
    serial.after.push_back(
        Episode::from_image(episode_image_from_editor(episode_script).value(), 2));
    ASSERT_GT(serial.after[0].image->size(), 8192u);
    ASSERT_TRUE(save_document(file, one_block_script(), serial).has_value());
    // The 400 texts alone hold 9490 bytes, so this load passes only if a stored episode is left
    // out of the sum.
    const auto loaded = load_document(file, {.text_bytes = 8192});
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    ASSERT_TRUE(loaded->serial.has_value());
    EXPECT_EQ(loaded->serial->after, serial.after);
}

TEST(StoreError, DisplaysTheLimitPassed) {
    // 16u << 20 is a whole number of megabytes and is shown as such; 4096 stays in bytes.
    EXPECT_EQ(StoreError::too_large(LoadLimit::TextBytes, 16u << 20).message(),
              "its text is longer than 16 MB");
    EXPECT_EQ(StoreError::too_large(LoadLimit::TextBytes, 4096).message(),
              "its text is longer than 4096 bytes");
    EXPECT_EQ(StoreError::too_large(LoadLimit::Blocks, 500000).message(),
              "it has more than 500000 blocks");
}

} // namespace
} // namespace darv::store
