#include "support/fonts.h"
#include "support/same_layout.h"

#include <darv/core/text.h>
#include <darv/layout/offset_map.h>
#include <darv/layout/typesetter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace darv::layout {
namespace {

using testing::expect_same_layout;
using testing::make_typesetter;

// The glyph run holding a layout-text offset, or null.
const GlyphRun* run_at(const TextLayout& layout, std::uint32_t offset) {
    for (const LayoutLine& line : layout.lines) {
        for (const GlyphRun& run : line.runs) {
            if (run.start <= offset && offset < run.end) {
                return &run;
            }
        }
    }
    return nullptr;
}

TEST(Typesetter, CourierPrimeFitsSixtyCharactersInAnActionLine) {
    Typesetter ts = make_typesetter();
    auto sixty = ts.layout_block_text(std::string(60, 'x'), {}, false, 432, TextAlign::Start);
    ASSERT_EQ(sixty->lines.size(), 1u);
    EXPECT_FLOAT_EQ(sixty->lines[0].width, 60 * 7.1953125f);
    EXPECT_FLOAT_EQ(sixty->lines[0].runs[0].glyphs[5].advance, 7.1953125f);
    auto sixty_one = ts.layout_block_text(std::string(61, 'x'), {}, false, 432, TextAlign::Start);
    ASSERT_EQ(sixty_one->lines.size(), 2u);
    // The break is inside the word and inserts no hyphen: 60 characters stay on line 0.
    EXPECT_EQ(sixty_one->lines[0].end - sixty_one->lines[0].start, 3u + 60u);
    EXPECT_EQ(sixty_one->lines[0].runs[0].font->family(), "Courier Prime");
    // Words: sixty characters fit, a word reaching the 61st wraps.
    auto words =
        ts.layout_block_text(std::string(58, 'a') + " b", {}, false, 432, TextAlign::Start);
    EXPECT_EQ(words->lines.size(), 1u);
    auto wrapped =
        ts.layout_block_text(std::string(58, 'a') + " bb", {}, false, 432, TextAlign::Start);
    EXPECT_EQ(wrapped->lines.size(), 2u);
}

TEST(Typesetter, LinesSitAtTheLineHeightPitch) {
    Typesetter ts = make_typesetter();
    auto latin = ts.layout_block_text("one two three four five six seven eight", {}, false, 100,
                                      TextAlign::Start);
    ASSERT_GE(latin->lines.size(), 3u);
    for (std::size_t i = 0; i < latin->lines.size(); ++i) {
        EXPECT_FLOAT_EQ(latin->lines[i].top, 12.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(latin->lines[i].height(), 12);
    }
    // Any Arabic-script character gives the whole layout the Urdu factor: 1.9 x 12.
    auto mixed = ts.layout_block_text("EDWARD یہ", {}, false, 237.6f, TextAlign::Start);
    ASSERT_EQ(mixed->lines.size(), 1u);
    EXPECT_FLOAT_EQ(mixed->lines[0].height(), 22.8f);
    // An empty text still has one line: the direction mark.
    auto empty = ts.layout_block_text("", {}, true, 432, TextAlign::Start);
    ASSERT_EQ(empty->lines.size(), 1u);
    EXPECT_EQ(empty->text, "\u200F");
    EXPECT_TRUE(empty->rtl);
}

TEST(Typesetter, SpacesBetweenUrduWordsGetUrduFacesAndWordSpacing) {
    Typesetter ts = make_typesetter();
    // Two spaces between two Urdu words, then one space before an English word.
    const std::string text = "ایک  بات ok";
    auto layout = ts.layout_block_text(text, {}, true, 432, TextAlign::Start);
    const std::uint32_t first_space = 3 + 6; // after the mark and "ایک"
    const std::uint32_t english_space = 3 + 6 + 2 + 6;
    const GlyphRun* a = run_at(*layout, first_space);
    const GlyphRun* b = run_at(*layout, first_space + 1);
    const GlyphRun* c = run_at(*layout, english_space);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->font->family(), "Gulzar");
    EXPECT_EQ(b->font->family(), "Gulzar");
    EXPECT_NE(c->font->family(), "Gulzar");
    // The space's advance grows by 0.18 x 12 points over Gulzar's own space (120/1000 em).
    ASSERT_EQ(a->glyphs.size(), 1u);
    EXPECT_NEAR(a->glyphs[0].advance, 1.44f + 2.16f, 0.01f);
    EXPECT_NEAR(b->glyphs[0].advance, 1.44f + 2.16f, 0.01f);
}

TEST(Typesetter, EmphasisPicksFacesAndSynthesises) {
    Typesetter ts = make_typesetter();
    const std::vector<core::Mark> marks = {{{0, 4}, {true, false, false}},
                                           {{5, 9}, {false, true, true}},
                                           {{10, 16}, {true, true, false}}};
    auto layout = ts.layout_block_text("Bold ital ایک", marks, false, 432, TextAlign::Start);
    const GlyphRun* bold = run_at(*layout, 3);
    const GlyphRun* italic = run_at(*layout, 3 + 5);
    const GlyphRun* urdu = run_at(*layout, 3 + 10);
    ASSERT_TRUE(bold && italic && urdu);
    EXPECT_EQ(bold->font->postscript_name(), "CourierPrime-Bold");
    EXPECT_FALSE(bold->synthesis.embolden);
    EXPECT_EQ(italic->font->postscript_name(), "CourierPrime-Italic");
    EXPECT_TRUE(italic->underline);
    EXPECT_GT(italic->underline_thickness, 0);
    EXPECT_FALSE(bold->underline);
    // Gulzar has no bold or italic face: both are synthesised.
    EXPECT_EQ(urdu->font->family(), "Gulzar");
    EXPECT_TRUE(urdu->synthesis.embolden);
    EXPECT_GT(urdu->synthesis.skew, 0);
    EXPECT_TRUE(urdu->is_rtl());
}

// Marks come from stored and imported scripts, and a damaged file can end one inside a character.
// Handed to Pango as they are, such ends make it read and write past the arrays it keeps per
// character, and the layout then depends on whatever lay there. A character a mark covers in part
// is laid out as covered whole.
TEST(Typesetter, MarksEndingInsideCharactersCoverThemWhole) {
    struct Case {
        std::string_view name;
        std::string text;
        bool rtl;
        std::vector<core::Mark> marks; // ends inside characters
        std::vector<core::Mark> whole; // the same marks over the characters they touch
    };
    const core::Emphasis bold{true, false, false};
    const core::Emphasis italic{false, true, false};
    const core::Emphasis underline{false, false, true};
    const std::string urdu = "بارش کی آواز۔ ایک پرانا پنکھا آہستہ آہستہ گھوم رہا ہے۔";
    const Case cases[] = {
        {"bold from inside the second letter to inside a word",
         urdu,
         true,
         {{{3, 50}, bold}},
         {{{2, 51}, bold}}},
        {"italic from inside a letter to the end",
         urdu,
         true,
         {{{33, std::uint64_t(urdu.size())}, italic}},
         {{{32, std::uint64_t(urdu.size())}, italic}}},
        {"several marks, one inside a single letter",
         urdu,
         true,
         {{{1, 2}, underline}, {{7, 21}, bold}, {{21, 26}, italic}},
         {{{0, 2}, underline}, {{6, 22}, bold}, {{20, 27}, italic}}},
        {"an accented letter and a four-byte character in English",
         "Caf\u00e9 \U0001F600 noir",
         false,
         {{{0, 4}, bold}, {{7, 9}, underline}},
         {{{0, 5}, bold}, {{6, 10}, underline}}},
    };
    Typesetter ts = make_typesetter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = ts.layout_block_text(c.text, c.marks, c.rtl, 252, TextAlign::Start);
        auto want = ts.layout_block_text(c.text, c.whole, c.rtl, 252, TextAlign::Start);
        expect_same_layout(*want, *got);
        for (const LayoutLine& line : got->lines) {
            for (const GlyphRun& run : line.runs) {
                EXPECT_TRUE(core::is_char_boundary(got->text, run.start)) << run.start;
                EXPECT_TRUE(core::is_char_boundary(got->text, run.end)) << run.end;
            }
        }
    }
}

TEST(Typesetter, LayoutsHaveUniqueIdsAndAreCachedByKey) {
    Typesetter ts = make_typesetter();
    auto a = ts.layout_block_text("Same", {}, false, 432, TextAlign::Start);
    auto b = ts.layout_block_text("Same", {}, false, 432, TextAlign::Start);
    auto c = ts.layout_block_text("Same", {}, false, 432.0001f, TextAlign::Start);
    auto d = ts.layout_block_text("Same", {{{0, 1}, {true, false, false}}}, false, 432,
                                  TextAlign::Start);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, d);
    EXPECT_NE(a->id, c->id);
    EXPECT_NE(c->id, d->id);
    // A typesetter of its own (as an export job builds) never repeats an id.
    Typesetter other = make_typesetter();
    EXPECT_GT(other.layout_block_text("Same", {}, false, 432, TextAlign::Start)->id, d->id);
}

// The application hands a typesetter's thread count to the typesetters it makes for opening
// and exporting: left at its default, the count must stay "as the load allows" through that,
// not freeze at whatever the load allowed once.
TEST(Typesetter, TheDefaultThreadCountFollowsTheLoadThroughACopy) {
    Typesetter first = make_typesetter();
    EXPECT_EQ(first.worker_threads(), Typesetter::threads_as_load_allows);
    Typesetter second = make_typesetter();
    second.set_worker_threads(first.worker_threads());
    EXPECT_EQ(second.worker_threads(), Typesetter::threads_as_load_allows);
    second.set_worker_threads(3);
    EXPECT_EQ(second.worker_threads(), 3u);
}

TEST(Typesetter, ParallelLayoutMatchesSerialLayout) {
    Typesetter serial = make_typesetter();
    serial.set_worker_threads(1);
    Typesetter parallel = make_typesetter();
    parallel.set_worker_threads(4);
    std::vector<std::string> texts;
    for (int i = 0; i < 60; ++i) {
        texts.push_back(i % 2 ? "یہ ایک مثال ہے " + std::to_string(i)
                              : "Line number " + std::to_string(i) + " of many.");
    }
    // Plain, bold, italic and underlined, so that the workers meet every face.
    const std::vector<core::Mark> styles[] = {
        {}, {{{0, 4}, {true, false, false}}}, {{{2, 10}, {false, true, false}}},
        {{{0, 6}, {true, true, true}}}};
    std::vector<LayoutRequest> requests;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        requests.push_back({t, &styles[(i / 2) % 4], t[0] != 'L', 252, TextAlign::Start});
    }
    requests.push_back(requests.front()); // a duplicate is shaped once
    const auto one = serial.layout_block_texts(requests);
    const auto many = parallel.layout_block_texts(requests);
    ASSERT_EQ(one.size(), many.size());
    EXPECT_EQ(many.front(), many.back());
    EXPECT_EQ(parallel.layouts_built(), texts.size());
    // The workers measure with FreeType faces of their own: every glyph, line and box of theirs
    // is still the calling thread's.
    for (std::size_t i = 0; i < one.size(); ++i) {
        SCOPED_TRACE(i);
        testing::expect_same_layout(*one[i], *many[i]);
        EXPECT_EQ(one[i]->lines[0].runs[0].font, many[i]->lines[0].runs[0].font);
    }
}

TEST(OffsetMap, UpperCaseDisplayTextAndItsMap) {
    struct Case {
        const char* name;
        const char* text;
        const char* display;
        bool has_map;
    };
    const Case cases[] = {
        {"ascii", "int. house", "INT. HOUSE", false},
        {"sharp s becomes two letters", "straße", "STRASSE", true},
        {"dotless i becomes one byte", "ıx", "IX", true},
        {"urdu is unchanged", "یہ", "یہ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayText d = block_display_text(c.text, {}, true, std::nullopt);
        EXPECT_EQ(d.text, c.display);
        EXPECT_EQ(!d.map.entries.empty(), c.has_map);
        EXPECT_EQ(d.map.source_len, std::string_view(c.text).size());
    }
    // With the dotless i, the later offsets shift one byte earlier.
    const DisplayText dotless = block_display_text("ıx", {}, true, std::nullopt);
    EXPECT_EQ(locate_map_offset(dotless.map, 2), 4u);
    EXPECT_EQ(locate_map_offset(dotless.map, 3), 5u);
    EXPECT_EQ(unmap_layout_offset(dotless.map, 4), 2u);
    EXPECT_EQ(unmap_layout_offset(dotless.map, 1), 0u);
    const DisplayText sharp =
        block_display_text("aßb", {{{1, 3}, {true, false, false}}}, true, std::nullopt);
    EXPECT_EQ(sharp.marks[0].range, (core::ByteRange{1, 3}));
    EXPECT_EQ(unmap_layout_offset(sharp.map, 3 + 2), 1u); // inside "SS" maps to the ß
}

TEST(OffsetMap, SuffixMapsToTheEndOfTheText) {
    const DisplayText d = block_display_text("Edward", {}, true, std::string_view("(CONT'D)"));
    EXPECT_EQ(d.text, "EDWARD (CONT'D)");
    EXPECT_TRUE(d.map.entries.empty());
    EXPECT_EQ(locate_map_offset(d.map, 6), 9u);
    EXPECT_EQ(locate_map_offset(d.map, 60), 9u);
    EXPECT_EQ(unmap_layout_offset(d.map, 12), 6u);
    EXPECT_EQ(unmap_layout_offset(d.map, 0), 0u);
    const DisplayText urdu = block_display_text("ندیم", {}, true, std::string_view("(جاری)"));
    EXPECT_EQ(urdu.text, "ندیم (جاری)");
    const DisplayText sharp = block_display_text("ß", {}, true, std::string_view("(CONT'D)"));
    EXPECT_EQ(sharp.map.entries.back(), (OffsetEntry{2, 5}));
    EXPECT_EQ(unmap_layout_offset(sharp.map, 9), 2u);
}

} // namespace
} // namespace darv::layout

namespace darv::layout {
namespace {

// Display texts kept between paginations are the ones `block_display_text` makes, for every
// combination of text, marks, case and suffix, also when two differ only in one of them.
TEST(TypesetterDisplays, KeptDisplaysEqualFreshOnes) {
    core::Mark bold{{0, 4}, {true, false, false}};
    struct Case {
        std::string text;
        std::vector<core::Mark> marks;
        bool upper;
        std::optional<std::string_view> suffix;
    };
    const Case cases[] = {
        {"int. straße - day", {}, true, std::nullopt},
        {"int. straße - day", {bold}, true, std::nullopt},
        {"int. straße - day", {}, false, std::nullopt},
        {"int. straße - day", {}, true, "(CONT'D)"},
        {"نسرین", {}, true, "(جاری)"},
        {"nasreen", {}, true, "(CONT'D)"},
        {"nasreen", {}, true, "(MORE)"},
    };
    Typesetter ts = testing::make_typesetter();
    for (int round = 0; round < 2; ++round) {
        ts.begin_generation();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(ts.block_display(c.text, c.marks, c.upper, c.suffix),
                      block_display_text(c.text, c.marks, c.upper, c.suffix));
        }
        ts.evict_stale_layouts();
    }
}

} // namespace
} // namespace darv::layout
