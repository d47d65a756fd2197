#include "support/fonts.h"

#include <darv/layout/cursor.h>
#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>

#include <set>

namespace darv::layout {
namespace {

using testing::make_typesetter;

// Every cursor a walk visits, until it stops moving.
std::vector<LayoutCursor> walk(const TextLayout& layout, LayoutCursor from, bool right) {
    std::vector<LayoutCursor> out{from};
    for (int guard = 0; guard < 1000; ++guard) {
        const LayoutCursor next = move_cursor_cluster(layout, out.back(), right);
        if (next == out.back()) {
            return out;
        }
        out.push_back(next);
    }
    ADD_FAILURE() << "walk did not stop";
    return out;
}

class Cursor : public ::testing::Test {
protected:
    Typesetter ts = make_typesetter();
};

TEST_F(Cursor, SoftWrapChangesTheSideBeforeTheOffset) {
    // "hello world" at 60 points wraps after "hello ": lines [0, 9) and [9, 14).
    auto layout = ts.layout_block_text("hello world", {}, false, 60, TextAlign::Start);
    ASSERT_EQ(layout->lines.size(), 2u);
    ASSERT_EQ(layout->lines[0].end, 9u);
    LayoutCursor c{8, false};
    c = move_cursor_cluster(*layout, c, true);
    EXPECT_EQ(c, (LayoutCursor{9, true}));
    EXPECT_EQ(cursor_geometry(*layout, c).line, 0u);
    c = move_cursor_cluster(*layout, c, true);
    EXPECT_EQ(c, (LayoutCursor{9, false}));
    EXPECT_EQ(cursor_geometry(*layout, c).line, 1u);
    EXPECT_FLOAT_EQ(cursor_geometry(*layout, c).x0, 0);
    c = move_cursor_cluster(*layout, c, true);
    EXPECT_EQ(c, (LayoutCursor{10, false}));
    // And back.
    c = move_cursor_cluster(*layout, LayoutCursor{9, false}, false);
    EXPECT_EQ(c, (LayoutCursor{9, true}));
    // Line edges: End stays on the upper line, Home of the lower line is its start.
    EXPECT_EQ(move_cursor_line_edge(*layout, LayoutCursor{4, false}, true),
              (LayoutCursor{9, true}));
    EXPECT_EQ(move_cursor_line_edge(*layout, LayoutCursor{12, false}, false),
              (LayoutCursor{9, false}));
    // A click right of the upper line stays on it, before the space it broke at.
    EXPECT_EQ(offset_at_point(*layout, 200, 6), 8u);
}

TEST_F(Cursor, WalksVisitEveryPositionOnceInEitherDirection) {
    struct Case {
        const char* name;
        const char* text;
        bool rtl;
    };
    const Case cases[] = {
        {"english", "Hi there", false},         {"urdu", "یہ ایک مثال ہے", true},
        {"urdu in english", "Hi یہ ok", false}, {"english in urdu", "یہ ok ہے", true},
        {"hard break", "ab\ncd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = ts.layout_block_text(c.text, {}, c.rtl, 432, TextAlign::Start);
        // Forward in text order from the start of the text, to its end.
        const bool forward_is_right = !c.rtl;
        auto steps = walk(*layout, LayoutCursor{3, false}, forward_is_right);
        std::set<std::uint64_t> seen;
        for (const LayoutCursor& s : steps) {
            EXPECT_TRUE(seen.insert(s.offset).second) << "revisited " << s.offset;
        }
        EXPECT_EQ(steps.back().offset, layout->text.size());
        // All cursor stops after the mark are visited.
        for (std::uint32_t stop : layout->cursor_stops) {
            if (stop >= 3) {
                EXPECT_TRUE(seen.contains(stop)) << stop;
            }
        }
        // Backward from the end reaches the very start and stops.
        auto back = walk(*layout, LayoutCursor{layout->text.size(), false}, !forward_is_right);
        EXPECT_EQ(back.back().offset, 0u);
    }
}

TEST_F(Cursor, RightToLeftTextMovesTheWayItLooks) {
    auto layout = ts.layout_block_text("یہ ہے", {}, true, 432, TextAlign::Start);
    // Left moves forward in the text, and the caret goes left on the page.
    const LayoutCursor start{3, false};
    const LayoutCursor next = move_cursor_cluster(*layout, start, false);
    EXPECT_GT(next.offset, start.offset);
    EXPECT_LT(cursor_geometry(*layout, next).x0, cursor_geometry(*layout, start).x0);
    // The start of a right-aligned right-to-left line is at its right edge.
    EXPECT_NEAR(cursor_geometry(*layout, start).x0, 432, 0.01f);
}

TEST_F(Cursor, WordMovesStopAtWordStarts) {
    auto layout = ts.layout_block_text("one two  three", {}, false, 432, TextAlign::Start);
    LayoutCursor c{3, false};
    c = move_cursor_word(*layout, c, true);
    EXPECT_EQ(c.offset, 3u + 4);
    c = move_cursor_word(*layout, c, true);
    EXPECT_EQ(c.offset, 3u + 9);
    c = move_cursor_word(*layout, c, true);
    EXPECT_EQ(c.offset, layout->text.size());
    c = move_cursor_word(*layout, c, false);
    EXPECT_EQ(c.offset, 3u + 9);

    auto urdu = ts.layout_block_text("یہ ایک", {}, true, 432, TextAlign::Start);
    EXPECT_EQ(move_cursor_word(*urdu, LayoutCursor{3, false}, false).offset, 3u + 5);
}

TEST_F(Cursor, HitTestsAndSelections) {
    auto layout = ts.layout_block_text("abcdef", {}, false, 432, TextAlign::Start);
    EXPECT_EQ(offset_at_point(*layout, 7.1953125f * 2 + 1, 6), 5u);
    EXPECT_EQ(offset_at_point(*layout, -50, 6), 0u);
    EXPECT_EQ(offset_at_point(*layout, 500, 6), 9u);
    auto words = ts.layout_block_text("one two", {}, false, 432, TextAlign::Start);
    EXPECT_EQ(word_at_point(*words, 7.1953125f * 5.5f, 6),
              (std::pair<std::uint64_t, std::uint64_t>{7, 10}));
    // A space has no word: the grapheme itself.
    EXPECT_EQ(word_at_point(*words, 7.1953125f * 3.5f, 6),
              (std::pair<std::uint64_t, std::uint64_t>{6, 7}));

    auto rects = selection_geometry(*layout, 4, 6);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].x0, 7.1953125f);
    EXPECT_FLOAT_EQ(rects[0].x1, 7.1953125f * 3);
    EXPECT_FLOAT_EQ(rects[0].y1, 12);
    // A selection over a bidi boundary covers two separate stretches.
    auto mixed = ts.layout_block_text("ab یہ", {}, false, 432, TextAlign::Start);
    EXPECT_EQ(selection_geometry(*mixed, 4, 3 + 3 + 2).size(), 2u);
}

} // namespace
} // namespace darv::layout
