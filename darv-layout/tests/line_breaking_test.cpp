#include "support/fonts.h"

#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace darv::layout {
namespace {

using testing::make_typesetter;

// The text of each line, without the direction mark.
std::vector<std::string> line_texts(const TextLayout& l) {
    std::vector<std::string> out;
    for (const LayoutLine& line : l.lines) {
        const std::uint32_t start = std::max<std::uint32_t>(line.start, 3);
        out.push_back(l.text.substr(start, line.end - start));
    }
    return out;
}

// "faster or stronger than other fish." is 35 letters of Courier Prime: 251.8 points, which
// fits the 252-point dialogue column. The spaces after it must not push "fish." down.
TEST(LineBreaking, TrailingSpacesDoNotCountAgainstTheWidth) {
    struct Case {
        const char* name;
        std::string text;
        TextAlign align;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one space",
         "faster or stronger than other fish. And more",
         TextAlign::Start,
         {"faster or stronger than other fish. ", "And more"}},
        {"two spaces after a sentence",
         "faster or stronger than other fish.  And more",
         TextAlign::Start,
         {"faster or stronger than other fish.  ", "And more"}},
        {"three spaces",
         "faster or stronger than other fish.   And more",
         TextAlign::Start,
         {"faster or stronger than other fish.   ", "And more"}},
        {"two spaces at the end of the text",
         "faster or stronger than other fish.  ",
         TextAlign::Start,
         {"faster or stronger than other fish.  "}},
        {"centred",
         "faster or stronger than other fish.  And more",
         TextAlign::Centre,
         {"faster or stronger than other fish.  ", "And more"}},
        {"twice in a row",
         "faster or stronger than other fish.  faster or stronger than other fish.  end",
         TextAlign::Start,
         {"faster or stronger than other fish.  ", "faster or stronger than other fish.  ", "end"}},
        // A word that does not fit still wraps.
        {"one letter too many",
         "faster or stronger than other fishy.  And more",
         TextAlign::Start,
         {"faster or stronger than other ", "fishy.  And more"}},
    };
    Typesetter ts = make_typesetter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayoutPtr l = ts.layout_styled_text(c.text, {}, false, 252, c.align, 12, {});
        EXPECT_EQ(line_texts(*l), c.lines);
        for (std::size_t i = 0; i < l->lines.size(); ++i) {
            const LayoutLine& line = l->lines[i];
            EXPECT_LE(line.width, 252.0f);
            EXPECT_FLOAT_EQ(line.top, 12.0f * float(i));
            const float left = c.align == TextAlign::Centre ? (252 - line.width) / 2 : 0;
            EXPECT_NEAR(line.x, left, 0.01f);
            // Glyphs start at the line's left edge and carry on from there.
            ASSERT_FALSE(line.runs.empty());
            EXPECT_NEAR(line.runs.front().x, left, 0.01f);
        }
        // Every byte after the direction mark in exactly one line.
        EXPECT_EQ(l->lines.front().start, 0u);
        EXPECT_EQ(l->lines.back().end, l->text.size());
        for (std::size_t i = 1; i < l->lines.size(); ++i) {
            EXPECT_EQ(l->lines[i].start, l->lines[i - 1].end);
        }
    }
}

TEST(LineBreaking, UrduLinesBeforeDoubleSpacesStayRightAligned) {
    // Urdu words until a line is nearly full, then two spaces: whichever line they end, the
    // lines keep their right edge at the column's edge.
    std::string text;
    for (int i = 0; i < 12; ++i) {
        text += i % 3 == 2 ? "ہوئی۔  " : "بارش کی ";
    }
    Typesetter ts = make_typesetter();
    TextLayoutPtr l = ts.layout_styled_text(text, {}, true, 252, TextAlign::Start, 12, {});
    ASSERT_GT(l->lines.size(), 1u);
    for (const LayoutLine& line : l->lines) {
        EXPECT_LE(line.width, 252.01f);
        EXPECT_NEAR(line.x + line.width, 252, 0.05f);
    }
}

TEST(LineBreaking, LinesNeverReachPastTheText) {
    // Pango reports the last line of an Urdu text whose italic run ends the text one byte
    // longer than the text.
    const std::string text = "میز پر چائے کی دو پیالیاں رکھی ہیں۔";
    core::Mark italic;
    italic.range = {text.size() / 3, text.size()};
    italic.emphasis.italic = true;
    Typesetter ts = make_typesetter();
    for (bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        TextLayoutPtr l = ts.layout_styled_text(text, {italic}, rtl, 252, TextAlign::Start, 12, {});
        EXPECT_EQ(l->lines.back().end, l->text.size());
    }
}

} // namespace
} // namespace darv::layout
