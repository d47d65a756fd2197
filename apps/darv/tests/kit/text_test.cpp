#include "kit/text.h"
#include "kit/readable_digits.h"

#include "app/counts.h"
#include "kit/count_labels.h"
#include "support/kit_harness.h"

#include <gtest/gtest.h>

using namespace darv::app;
using namespace darv::app::testing;
namespace ui = darv::ui;

namespace {

// Lays out one text and returns its line of the tree dump.
ui::DumpNode laid_out(std::function<ui::Element()> build) {
    auto h = render_blocks(std::move(build));
    ui::DumpNode root = h->dump();
    const ui::DumpNode* text = root.find_kind("text");
    if (!text)
        text = root.find_kind("rich_text");
    return text ? *text : ui::DumpNode{};
}

std::optional<ui::Vector> nudge_of(const ui::Element& e) {
    if (auto* n = dynamic_cast<const Nudge*>(&e.widget()))
        return n->offset();
    return std::nullopt;
}

} // namespace

TEST(BilingualText, FaceSizeAndLineHeightFollowTheScriptOfTheText) {
    struct Case {
        std::string_view name;
        std::string text;
        float size;
        std::string_view face;
        float line_height; // of one line, in pixels; 0 when not checked
        bool thin_space;
    };
    const Case cases[] = {
        {"Urdu at 12 takes +3 and the tall line", "مناظر", 12, "Gulzar 15", 15 * 2.1f, true},
        {"Urdu at 13 takes +2", "مناظر", 13, "Gulzar 15", 15 * 2.1f, true},
        {"Latin keeps its size", "Scenes", 12, "Inter 12", 12 * 1.3f, false},
        // A number in Urdu digits is drawn at the size of Urdu digits beside letters.
        {"Urdu digits alone are a number", "۱۲۳", 12, "Gulzar 19.5", 19.5f * 1.25f, false},
        {"Urdu digits with the percent sign", "۴۵٪", 14, "Gulzar 20.8", 20.8f * 1.25f, false},
        {"a scene's length is a number", "۱ ۳/۸", 13, "Gulzar 19.5", 19.5f * 1.25f, false},
        {"so is a run of episodes", "\u2066۲\u2013۵\u2069", 12, "Gulzar 19.5", 19.5f * 1.25f,
         false},
        {"Urdu digits beside a word are not", "pages ۱۲", 12, "Inter 12", 0, false},
        {"empty text", "", 13, "", 13 * 1.3f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::DumpNode d = laid_out([&] { return ui::Element(bilingual_text(c.text, c.size)); });
        if (!c.face.empty()) {
            // The face's name, and its size to a hundredth (sizes in text engine units).
            const auto space = c.face.rfind(' ');
            EXPECT_EQ(d.font.substr(0, d.font.rfind(' ')), c.face.substr(0, space)) << d.font;
            EXPECT_NEAR(std::stof(d.font.substr(d.font.rfind(' ') + 1)),
                        std::stof(std::string(c.face.substr(space + 1))), 0.01)
                << d.font;
        }
        if (c.line_height > 0) { // a fallback face may make a mixed line taller
            EXPECT_NEAR(d.bounds.height, c.line_height, 0.01);
        }
        EXPECT_EQ(d.text.starts_with("\u2009"), c.thin_space);
    }
}

TEST(BilingualText, StrongAndStyledTextTurnLatinBoldButLeaveUrduInItsFace) {
    struct Case {
        std::string_view name;
        std::function<ui::Element()> build;
        std::string_view face;
    };
    const Case cases[] = {
        {"strong Latin", [] { return ui::Element(bilingual_strong_text("Save", 13, {})); },
         "Inter Semi-Bold 13"},
        {"strong Urdu", [] { return ui::Element(bilingual_strong_text("محفوظ", 13, {})); },
         "Gulzar 15"},
        {"caption Latin", [] { return ui::Element(styled_text(TextStyle::Caption, "Page", {})); },
         "Inter Medium 11"},
        {"caption Urdu", [] { return ui::Element(styled_text(TextStyle::Caption, "صفحہ", {})); },
         "Gulzar 14"},
        {"title Latin", [] { return ui::Element(styled_text(TextStyle::Title, "Report", {})); },
         "Inter Semi-Bold 22"},
        {"label strong Latin",
         [] { return bilingual_label("Report", 15, ui::Color::black, true); },
         "Inter Semi-Bold 15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(laid_out(c.build).font, c.face);
    }
}

TEST(BilingualText, MixedTextIsOneSpanPerScriptRunWithNeutralsKeptBeforeAChange) {
    auto spans = script_spans("INT. گھر – DAY", 13, inter(ui::Weight::Semibold));
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].text, "INT. ");
    EXPECT_EQ(spans[1].text, "گھر – ");
    EXPECT_EQ(spans[2].text, "DAY");
    EXPECT_EQ(spans[0].font->family, "Inter");
    EXPECT_EQ(spans[0].font->weight, ui::Weight::Semibold);
    EXPECT_EQ(spans[0].size, 13);
    EXPECT_EQ(spans[1].font->family, "Gulzar");
    EXPECT_EQ(spans[1].size, 15);

    // Text without letters or digits is one Latin span; ASCII digits count as Latin.
    auto neutral = script_spans("— …", 12, inter());
    ASSERT_EQ(neutral.size(), 1u);
    EXPECT_EQ(neutral[0].font->family, "Inter");
    auto digits = script_spans("12 مناظر", 12, inter());
    ASSERT_EQ(digits.size(), 2u);
    EXPECT_EQ(digits[0].text, "12 ");

    // A label in both scripts becomes rich text; one opening with an Urdu letter after a digit
    // or a quotation mark still gets the thin space that starts it right to left.
    ui::DumpNode label = laid_out([] { return bilingual_label("“گھر” is home", 13, {}, false); });
    EXPECT_EQ(label.kind, "rich_text");
    EXPECT_TRUE(label.text.starts_with("\u2009“گھر”"));
    ui::DumpNode latin_first = laid_out([] { return bilingual_label("3 گھر", 13, {}, false); });
    EXPECT_EQ(latin_first.kind, "text");
}

TEST(BilingualText, PreWrappingBreaksByEstimatedAdvancesAndMarksEachLine) {
    const std::string rlm = "\u200F";
    struct Case {
        std::string_view name;
        std::string text;
        float width;
        std::string expected;
    };
    // At 12 px an Urdu letter counts 15 × 0.42 = 6.3, a space 5.04 and any other character 7.44.
    const Case cases[] = {
        {"fits on one line", "ایک دو", 100, rlm + "ایک دو"},
        {"breaks before the word that passes the width", "ایک دو تین", 40,
         rlm + "ایک دو\n" + rlm + "تین"},
        {"a long Latin word stands alone unbroken", "ایک Screenwriting دو", 40,
         rlm + "ایک\n" + rlm + "Screenwriting\n" + rlm + "دو"},
        {"paragraphs stay, empty ones too", "ایک\n\nدو", 100,
         rlm + "ایک\n" + rlm + "\n" + rlm + "دو"},
        {"runs of white space fold", "  ایک   دو ", 100, rlm + "ایک دو"},
        {"marks take no room", "کَرْ مُلک", 50, rlm + "کَرْ مُلک"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrap_bilingual_lines(c.text, c.width, 12), c.expected);
    }
}

TEST(BilingualText, PercentagesDrawEveryGlyphInBothLanguages) {
    // Gulzar has no Arabic percent sign; the fallback face draws it beside Gulzar's digits.
    for (std::uint64_t value : {0, 86, 100, 250}) {
        for (bool urdu : {false, true}) {
            const std::string label = percent_label(urdu, value);
            SCOPED_TRACE(label);
            EXPECT_EQ(label.ends_with("\u066A"), urdu);
            for (ui::DumpNode text : {laid_out([&] { return bilingual_text(label, 12); }),
                                      laid_out([&] { return bilingual_label(label, 12, {}, true); })}) {
                EXPECT_EQ(text.missing_glyphs, 0u);
                EXPECT_EQ(text.font.rfind(urdu ? "Gulzar" : "Inter", 0), 0u) << text.font;
            }
        }
    }
}

TEST(BilingualText, NudgeRaisesUrduAndUrduNumbersOnly) {
    struct Case {
        std::string_view text;
        std::optional<float> dy;
    };
    const Case cases[] = {
        {"مناظر", -3.5f}, {"۱۲۳", -1.5f}, {"", -1.5f}, {"Scenes", std::nullopt},
        {"۱۲٪", std::nullopt}, {"12", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto offset = nudge_of(nudge_text(c.text, bilingual_text(std::string(c.text), 12)));
        ASSERT_EQ(offset.has_value(), c.dy.has_value());
        if (offset) {
            EXPECT_EQ(offset->x, 0);
            EXPECT_EQ(offset->y, *c.dy);
        }
    }
    // The wrapper moves only the drawing: layout and the tree stay the child's.
    ui::DumpNode plain = laid_out([] { return ui::Element(bilingual_text("مناظر", 13)); });
    auto h = render_blocks([] { return nudge_text("مناظر", bilingual_text("مناظر", 13)); });
    ui::DumpNode root = h->dump();
    const ui::DumpNode* nudge = root.find_kind("nudge");
    ASSERT_NE(nudge, nullptr);
    EXPECT_EQ(nudge->bounds, plain.bounds);
    EXPECT_EQ(nudge->children.at(0).bounds, plain.bounds);
}

TEST(BilingualText, KeyRowsAndAlignmentFollowTheDirection) {
    auto texts_of = [](bool rtl) {
        auto h = render_blocks([rtl] { return ui::Element(split_row_rtl(" Ctrl  ⇧  K ", rtl)); });
        ui::DumpNode root = h->dump();
        std::vector<std::string> out;
        std::function<void(const ui::DumpNode&)> walk = [&](const ui::DumpNode& n) {
            if (n.kind == "text")
                out.push_back(n.text);
            for (const auto& c : n.children)
                walk(c);
        };
        walk(root);
        return out;
    };
    EXPECT_EQ(texts_of(false), (std::vector<std::string>{"Ctrl", "⇧", "K"}));
    EXPECT_EQ(texts_of(true), (std::vector<std::string>{"K", "⇧", "Ctrl"}));

    for (bool rtl : {false, true}) {
        auto h = render_blocks([rtl] {
            return align_start_end(rtl, ui::Element(bilingual_text("Scenes", 13)));
        });
        ui::DumpNode root = h->dump();
        const ui::DumpNode* text = root.find_kind("text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(root.bounds.width, 480);
        if (rtl)
            EXPECT_NEAR(text->bounds.right(), 480, 0.01);
        else
            EXPECT_EQ(text->bounds.x, 0);
    }
    EXPECT_EQ(font_for_language(1).family, "Inter");
    EXPECT_EQ(font_for_language(0).family, "Gulzar");
}

// Gulzar's digits are drawn much smaller than its letters, so in a label that sets Urdu digits
// beside Urdu letters every run of digits (a fraction or a number with its commas whole) is
// drawn larger; the words around them keep the Urdu size.
TEST(BilingualText, UrduDigitsBesideUrduLettersAreDrawnLargerToRead) {
    const float letters = urdu_size(13);
    auto spans = with_readable_urdu_digits(script_spans("مسودہ ۱، ۱۶ دسمبر ۵/۸", 13, inter()));
    struct Piece {
        std::string_view text;
        float size;
    };
    const Piece expected[] = {{"مسودہ ", letters},
                              {"۱", letters * urdu_digit_scale},
                              {"، ", letters},
                              {"۱۶", letters * urdu_digit_scale},
                              {" دسمبر ", letters},
                              {"۵/۸", letters * urdu_digit_scale}};
    ASSERT_EQ(spans.size(), std::size(expected));
    for (std::size_t i = 0; i < spans.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spans[i].text, expected[i].text);
        EXPECT_FLOAT_EQ(spans[i].size.value_or(0), expected[i].size);
        EXPECT_EQ(spans[i].font->family, "Gulzar");
    }
    // Latin text and Latin digits are left as they were.
    auto latin = with_readable_urdu_digits(script_spans("Draft 1 · گھر", 13, inter()));
    ASSERT_EQ(latin.size(), 2u);
    EXPECT_EQ(latin[0].size, 13);

    // The label takes the rich path for such a text; a number alone stays one plain text.
    ui::DumpNode label = laid_out([] { return bilingual_label("مسودہ ۱، ۱۶ دسمبر", 13, {}, false); });
    EXPECT_EQ(label.kind, "rich_text");
    EXPECT_EQ(label.missing_glyphs, 0u);
    EXPECT_EQ(laid_out([] { return bilingual_label("۱۶", 13, {}, false); }).kind, "text");
    EXPECT_EQ(laid_out([] { return bilingual_label("گھر", 13, {}, false); }).kind, "text");
}

namespace {

// Where a text's strokes fall in its picture: drawn in black on white, the rows and columns
// of the pixels dark enough to be ink, and the laid-out box it was given.
struct Ink {
    int top = 0, bottom = 0, left = 0, right = 0; // bottom and right exclusive
    ui::Rectangle box;
    int height() const { return bottom - top; }
};

Ink ink_of(std::function<ui::Element()> build) {
    auto h = render_blocks([build] {
        return ui::Element(ui::container(ui::container(build()).id("measured"))
                               .padding(40)
                               .width(ui::Length::fill())
                               .height(ui::Length::fill())
                               .style(ui::ContainerStyle{std::nullopt, ui::Color::white, {}, {}}));
    });
    const ui::Screenshot shot = h->render();
    Ink ink{int(shot.height), 0, int(shot.width), 0, {}};
    for (int y = 0; y < int(shot.height); ++y)
        for (int x = 0; x < int(shot.width); ++x) {
            const std::uint32_t p = pixel(shot, x, y);
            const int darkest = std::min({int(p >> 16), int((p >> 8) & 0xff), int(p & 0xff)});
            if (darkest < 200) {
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y + 1);
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
            }
        }
    const ui::DumpNode root = h->dump();
    if (const ui::DumpNode* measured = root.find_id("measured"))
        ink.box = measured->bounds;
    return ink;
}

} // namespace

// Gulzar draws its digits far smaller than its letters (a zero is a dot). A number standing
// alone in the Urdu interface (a scene's number or length, a count in a tab or a panel) is drawn
// as large as Urdu digits beside letters, whichever builder draws it, and its strokes stay
// inside the box laid out for it.
TEST(BilingualText, UrduNumbersAloneAreDrawnAsLargeAsBesideLetters) {
    const ui::Color ink_colour = ui::Color::black;
    struct Case {
        std::string_view name;
        float size;
        std::string text;
        std::function<ui::Element(const std::string&, float)> build;
    };
    const Case cases[] = {
        {"plain 11", 11, "۸",
         [&](const std::string& s, float z) { return ui::Element(bilingual_text(s, z).color(ink_colour)); }},
        {"plain 13", 13, "۸",
         [&](const std::string& s, float z) { return ui::Element(bilingual_text(s, z).color(ink_colour)); }},
        {"strong 12", 12, "۸",
         [&](const std::string& s, float z) { return ui::Element(bilingual_strong_text(s, z, ink_colour)); }},
        {"caption", 11, "۸",
         [&](const std::string& s, float) { return ui::Element(styled_text(TextStyle::Caption, s, ink_colour)); }},
        {"label 11", 11, "۸",
         [&](const std::string& s, float z) { return bilingual_label(s, z, ink_colour, false); }},
        {"a scene's number", 11, "8",
         [&](const std::string& s, float) { return count_badge(true, s, false); }},
        {"a scene's length", 11, "۵/۸",
         [&](const std::string& s, float z) { return ui::Element(bilingual_text(s, z).color(ink_colour)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ink alone = ink_of([&] { return c.build(c.text, c.size); });
        // The same digit as a label draws it beside Urdu letters.
        const Ink beside = ink_of([&] {
            return mixed_script_text("۸", c.size, ink_colour, inter(), ui::Wrapping::None);
        });
        const Ink latin = ink_of([&] { return ui::Element(bilingual_text("8", c.size).color(ink_colour)); });
        ASSERT_GT(alone.height(), 0);
        EXPECT_GE(alone.height() + 1, beside.height());
        EXPECT_GE(alone.height() * 10, latin.height() * 7)
            << "the Urdu digit is " << alone.height() << " px high, the Latin 8 " << latin.height();
        EXPECT_GE(alone.top, std::floor(alone.box.y));
        EXPECT_LE(alone.bottom, std::ceil(alone.box.bottom()));
    }
}
