#include "engine.h"
#include "support/fonts.h"
#include "support/same_layout.h"
#include "support/scripts.h"

#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>

#include <string>

namespace darv::layout {
namespace {

using testing::expect_same_layout;
using testing::make_typesetter;

std::string repeated(std::string_view piece, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) {
        out += piece;
    }
    return out;
}

// Every byte of the text after the direction mark lies in exactly one cluster of one line, and
// the lines cover the text in order.
void expect_every_character_placed(const TextLayout& l) {
    ASSERT_FALSE(l.lines.empty());
    EXPECT_EQ(l.lines.front().start, 0u);
    EXPECT_EQ(l.lines.back().end, l.text.size());
    std::vector<int> covered(l.text.size(), 0);
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(l.lines[i].start, l.lines[i - 1].end + (l.lines[i - 1].hard_break ? 1 : 0))
                << "line " << i;
        }
        for (const GlyphRun& run : l.lines[i].runs) {
            for (const Cluster& c : run.clusters) {
                for (std::uint32_t b = c.start; b < c.end && b < covered.size(); ++b) {
                    ++covered[b];
                }
            }
        }
    }
    for (std::size_t b = 3; b < l.text.size(); ++b) {
        if (l.text[b] != '\n') {
            ASSERT_EQ(covered[b], 1) << "byte " << b;
        }
    }
}

TEST(LongText, PiecesGiveTheWholeParagraphsLayout) {
    struct Case {
        const char* name;
        std::string text;
        bool rtl;
        float width;
        std::vector<core::Mark> marks;
    };
    core::Mark bold;
    bold.range = {1000, 5000};
    bold.emphasis.bold = true;
    const Case cases[] = {
        {"a long English paragraph with bold words",
         repeated("Rain against the window, again.  Ali waits. ", 9000),
         false,
         432,
         {bold}},
        // (Not bold: Pango's whole-paragraph layout of a long emboldened Urdu paragraph moves
        // each line's trailing space into the next line and reshapes the word before it; the
        // pieces keep the space on its own line, as shorter paragraphs have it.)
        {"a long Urdu paragraph",
         repeated("بارش کی آواز۔ ایک پرانا پنکھا آہستہ آہستہ گھوم رہا ہے۔ ", 7000),
         true,
         252,
         {}},
        {"a long word of Latin letters", std::string(1500, 'm'), false, 252, {}},
        {"a long Urdu word in a sentence",
         "کوئی ہے؟ " + repeated("بجلی", 1600) + " ذرا دھکا لگا دو!",
         true,
         252,
         {}},
        {"lines of a long centred text with hard breaks",
         repeated("INT. KITCHEN - NIGHT\nRain against the window. ", 6000),
         false,
         252,
         {}},
    };
    Typesetter ts = make_typesetter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_layout_in_pieces(false);
        TextLayoutPtr whole =
            ts.layout_styled_text(c.text, c.marks, c.rtl, c.width, TextAlign::Start, 12, {});
        set_layout_in_pieces(true);
        TextLayoutPtr pieces =
            ts.layout_styled_text(c.text, c.marks, c.rtl, c.width, TextAlign::Start, 12, {});
        ASSERT_GT(whole->lines.size(), 6u);
        expect_same_layout(*whole, *pieces);
    }
}

TEST(LongText, EveryCharacterIsPlacedAndNoLineOverflows) {
    struct Case {
        const char* name;
        std::string text;
        bool rtl;
    };
    const Case cases[] = {
        // Too long for Pango in one piece: it gives one line of width 0.
        {"300,000 characters of Latin", repeated("lorem ipsum dolor sit amet ", 300000), false},
        {"a 20,000-letter Urdu word", "کہا " + repeated("ب", 40000) + " اور", true},
        {"NUL characters", std::string("A\0Z and\0\0 more", 15), false},
        {"other control characters", "A\x01Z \x1b[0m \x7f end\ttab", false},
        // Spaces at a line's end hang past it: the first piece holds barely two lines.
        {"lines of a letter and a thousand spaces", repeated("a" + std::string(1000, ' '), 10000),
         false},
    };
    Typesetter ts = make_typesetter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayoutPtr l = ts.layout_styled_text(c.text, {}, c.rtl, 252, TextAlign::Start, 12, {});
        expect_every_character_placed(*l);
        for (const LayoutLine& line : l->lines) {
            ASSERT_LE(line.width, 252.01f);
        }
    }
}

TEST(LongText, LongBlocksArePlacedWholeOnPages) {
    core::Script script = testing::script_of({
        {core::BlockKind::Character, "NASREEN"},
        {core::BlockKind::Dialogue, repeated("ب", 20000)},
        {core::BlockKind::Action, repeated("lorem ipsum dolor sit amet ", 300000)},
        {core::BlockKind::Action, std::string("The end\0 after a NUL.", 21)},
    });
    Typesetter ts = make_typesetter();
    const PaginatedScript p = paginate(ts, script);
    // Each block's lines are placed once each, in order, on the pages.
    for (std::uint64_t b = 1; b < script.blocks.size(); ++b) {
        SCOPED_TRACE(b);
        std::uint64_t next = 0;
        for (const LaidPage& page : p.pages) {
            for (const PlacedItem& item : page.items) {
                if (item.kind == PlacedItemKind::Lines && item.block == b) {
                    EXPECT_EQ(item.first_line, next);
                    next = item.end_line;
                    EXPECT_GE(item.y + p.layouts[b]->lines[item.first_line].top, 0);
                }
            }
        }
        EXPECT_EQ(next, p.layouts[b]->lines.size());
    }
    EXPECT_GT(p.pages.size(), 90u);
}

} // namespace
} // namespace darv::layout
