#include "kit/list_helpers.h"

#include <gtest/gtest.h>

using namespace darv::app;
using darv::core::Block;
using darv::core::BlockKind;

TEST(ListHelpers, FuzzyScoresFollowTheGreedyScan) {
    struct Case {
        std::string_view candidate, query;
        MatchResult result;
    };
    const Case cases[] = {
        {"go to page", "gtp", {true, 56}},
        {"export pdf", "epdf", {true, 59}}, // the first p is taken, not the one starting "pdf"
        {"go to page", "g t p", {true, 56}},
        {"go to page", "", {true, 0}},
        {"go to page", "eg", {false, 0}}, // every g lies before the match of e
        {"export", "x", {true, 10 - 1}},
        {"pdf print", "pdf", {true, 70}},
        {"اردو میں", "میں", {true, 10 + 10 - 5 + 25 + 25}},
        {"abc", "abcd", {false, 0}},
        {"a-b", "b", {true, 10 + 10 - 2}},
        {"abcdefghijklmnopq", "q", {true, 10 - 10}}, // at most 10 taken for skipped characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.candidate << " / " << c.query);
        MatchResult r = fuzzy_match_score(c.candidate, c.query);
        EXPECT_EQ(r.matched, c.result.matched);
        if (c.result.matched) {
            EXPECT_EQ(r.score, c.result.score);
        }
    }
}

TEST(ListHelpers, EntriesScoreByLabelOrKeywordsLessFive) {
    EXPECT_EQ(command_entry_score("Export", "pdf print", 4, "pdf"), (EntryScore{4, 65}));
    // The label wins when it beats the keywords' score less 5 (labels are lower-cased first).
    EXPECT_EQ(command_entry_score("Go to Page", "page", 1, "gtp"), (EntryScore{1, 56}));
    EXPECT_EQ(command_entry_score("Save", "", 2, "sv"), (EntryScore{2, 20 + 10 - 1}));
    EXPECT_EQ(command_entry_score("Save", "write", 3, "zz"), std::nullopt);
    // An empty query matches every entry, the keywords' 0 less 5 included.
    EXPECT_EQ(command_entry_score("Save", "", 0, ""), (EntryScore{0, 0}));
}

TEST(ListHelpers, SceneRowsAreTallerForUrduPlacesAndEmptyTextsAreDropped) {
    auto block = [](BlockKind kind, std::string text) {
        Block b;
        b.kind = kind;
        b.text = std::move(text);
        return b;
    };
    std::vector<Block> blocks{
        block(BlockKind::SceneHeading, "INT. HOUSE - DAY"),
        block(BlockKind::Action, "اندر"),
        block(BlockKind::SceneHeading, "INT. گھر - DAY"),
        block(BlockKind::SceneHeading, "اندرونی۔ گھر – دن"),
        block(BlockKind::SceneHeading, "گھر کے باہر"), // no known prefix: the whole text
        block(BlockKind::SceneHeading, ""),
    };
    EXPECT_EQ(side_panel_collect_row_heights(blocks),
              (std::vector<float>{48, 64, 64, 64, 48}));

    EXPECT_EQ(side_panel_collect_rows("Scene 1", std::nullopt, ""),
              (std::vector<std::string>{"Scene 1"}));
    EXPECT_TRUE(side_panel_collect_rows(std::nullopt, "", std::nullopt).empty());
    std::vector<std::optional<std::string>> texts{"a", std::nullopt, "", "b"};
    EXPECT_EQ(side_panel_collect_entries(texts), (std::vector<std::string>{"a", "b"}));
}
