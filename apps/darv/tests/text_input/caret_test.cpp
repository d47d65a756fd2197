#include "text_input/caret.h"

#include <gtest/gtest.h>

namespace darv::app {
namespace {

ui::GlyphCluster glyph(std::size_t start, std::size_t end, float x, float advance, int level) {
    return {start, end, x, advance, static_cast<std::uint8_t>(level)};
}

ui::VisualLine line_of(std::vector<ui::GlyphCluster> clusters, std::size_t source = 0,
                       std::size_t source_start = 0, float top = 0) {
    ui::VisualLine v;
    v.source_line = source;
    v.source_start = source_start;
    v.top = top;
    v.height = 20;
    v.clusters = std::move(clusters);
    return v;
}

// "با" as two right-to-left letters (2 bytes each) drawn right to left from x 0..20, then
// " ab" in Latin from 20..50 (logical order: Urdu first).
std::vector<ui::VisualLine> mixed_line() {
    return {line_of({glyph(2, 4, 0, 10, 1), glyph(0, 2, 10, 10, 1), glyph(4, 5, 20, 10, 0),
                     glyph(5, 6, 30, 10, 0), glyph(6, 7, 40, 10, 0)})};
}

TEST(MeasureCaret, FollowsRunDirections) {
    const std::string text = "با ab";
    struct Case {
        std::size_t index;
        float x;
    };
    // Urdu carets step left from the right edge of the Urdu run; Latin carets step right; the
    // caret after the end sits at the visual end of the Latin run.
    for (Case c : {Case{0, 20}, Case{1, 10}, Case{2, 20}, Case{3, 30}, Case{4, 40}, Case{5, 50},
                   Case{9, 50}}) {
        SCOPED_TRACE(c.index);
        EXPECT_FLOAT_EQ(measure_caret(mixed_line(), text, 50, 200, c.index, FieldAlignment::Left).x,
                        c.x);
    }
}

TEST(MeasureCaret, UrduOnlyEndsOnTheLeftAndEmptyIsZero) {
    const std::string text = "با";
    std::vector<ui::VisualLine> lines{line_of({glyph(2, 4, 0, 10, 1), glyph(0, 2, 10, 10, 1)})};
    EXPECT_FLOAT_EQ(measure_caret(lines, text, 20, 100, 0, FieldAlignment::Right).x, 20);
    EXPECT_FLOAT_EQ(measure_caret(lines, text, 20, 100, 2, FieldAlignment::Right).x, 0);
    EXPECT_EQ(measure_caret({}, "", 0, 100, 0, FieldAlignment::Left), (CaretMeasure{0, 0}));
    EXPECT_EQ(measure_caret({line_of({})}, "", 0, 100, 3, FieldAlignment::Right),
              (CaretMeasure{0, 0}));
}

TEST(MeasureCaret, LigatureSharesItsWidthAndGlyphsOfOneRangeMerge) {
    // Two clusters "ab" drawn as one 20 px glyph; the same range split in two glyphs merges.
    std::vector<ui::VisualLine> ltr{line_of({glyph(0, 2, 0, 20, 0)})};
    EXPECT_FLOAT_EQ(measure_caret(ltr, "ab", 20, 100, 1, FieldAlignment::Left).x, 10);
    std::vector<ui::VisualLine> rtl{line_of({glyph(0, 4, 0, 8, 1), glyph(0, 4, 8, 12, 1)})};
    EXPECT_FLOAT_EQ(measure_caret(rtl, "با", 20, 100, 1, FieldAlignment::Right).x, 10);
    EXPECT_FLOAT_EQ(measure_caret(rtl, "با", 20, 100, 0, FieldAlignment::Right).x, 20);
}

TEST(MeasureCaret, ScrollKeepsTheCaretFivePixelsInside) {
    std::vector<ui::VisualLine> wide{line_of({glyph(0, 1, 0, 150, 0), glyph(1, 2, 150, 150, 0)})};
    // Right-aligned Latin text 100 px wider than the area, caret at 0: W - T - 5.
    EXPECT_FLOAT_EQ(measure_caret(wide, "ab", 300, 200, 0, FieldAlignment::Right).scroll, -105);
    EXPECT_FLOAT_EQ(measure_caret(wide, "ab", 300, 200, 2, FieldAlignment::Right).scroll, 0);
    EXPECT_FLOAT_EQ(measure_caret(wide, "ab", 300, 200, 2, FieldAlignment::Left).scroll, 105);
    EXPECT_FLOAT_EQ(measure_caret(wide, "ab", 300, 200, 0, FieldAlignment::Left).scroll, 0);
    EXPECT_FLOAT_EQ(measure_caret(wide, "ab", 300, 400, 0, FieldAlignment::Right).scroll, 0);
}

TEST(AreaCaretPoint, LinesEmptyLinesAndClamping) {
    // Source line 0 "ab" (bytes 0..2), line 1 empty (byte 3), line 2 "ب" (bytes 4..6).
    std::vector<ui::VisualLine> lines{line_of({glyph(0, 1, 0, 10, 0), glyph(1, 2, 10, 10, 0)}, 0,
                                              0, 0),
                                      line_of({}, 1, 3, 20),
                                      line_of({glyph(4, 6, 90, 10, 1)}, 2, 4, 40)};
    const std::string text = "ab\n\nب";
    EXPECT_EQ(area_caret_point(lines, text, 100, 0, 1, false), (ui::Point{10, 0}));
    EXPECT_EQ(area_caret_point(lines, text, 100, 0, 2, false), (ui::Point{20, 0}));
    EXPECT_EQ(area_caret_point(lines, text, 100, 1, 0, false), (ui::Point{0, 20}));
    // An empty line of a right-to-left area: the right edge, clamped to width - 1.
    EXPECT_EQ(area_caret_point(lines, text, 100, 1, 0, true), (ui::Point{99, 20}));
    EXPECT_EQ(area_caret_point(lines, text, 100, 2, 0, false), (ui::Point{99, 40}));
    EXPECT_EQ(area_caret_point(lines, text, 100, 2, 2, false), (ui::Point{90, 40}));
    EXPECT_EQ(area_caret_point(lines, text, 100, 7, 0, false), (ui::Point{0, 0}));
    EXPECT_EQ(area_caret_point({}, "", 0, 0, 0, true), (ui::Point{0, 0}));
    // Narrower than one pixel, width - 1 is below 0: the caret stays at the left edge.
    EXPECT_EQ(area_caret_point(lines, text, 0.5f, 1, 0, true), (ui::Point{0, 20}));
    EXPECT_EQ(area_caret_point(lines, text, 0.5f, 2, 0, false), (ui::Point{0, 40}));
}

TEST(AreaCaretPoint, WrappedLineEndFindsTheNextVisualLine) {
    // "ab cd" wrapped after "ab ": byte 3 ends the first line and starts the second.
    std::vector<ui::VisualLine> lines{
        line_of({glyph(0, 1, 0, 10, 0), glyph(1, 2, 10, 10, 0), glyph(2, 3, 20, 5, 0)}, 0, 0, 0),
        line_of({glyph(3, 4, 0, 10, 0), glyph(4, 5, 10, 10, 0)}, 0, 0, 20)};
    EXPECT_EQ(area_caret_point(lines, "ab cd", 100, 0, 3, false), (ui::Point{0, 20}));
    EXPECT_EQ(area_caret_point(lines, "ab cd", 100, 0, 5, false), (ui::Point{20, 20}));
}

TEST(AreaSelectionRects, MergeAcrossDirectionsOnlyWhenTouching) {
    std::vector<ui::VisualLine> touching = mixed_line();
    auto one = area_selection_rects(touching, {0, 0}, {0, 6});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (ui::Rectangle{0, 0, 40, 20}));
    std::vector<ui::VisualLine> gap{line_of({glyph(0, 2, 0, 10, 1), glyph(2, 3, 11, 10, 0)})};
    EXPECT_EQ(area_selection_rects(gap, {0, 0}, {0, 3}).size(), 2u);
    // Selecting the second Urdu letter and the space: two stretches, one each side.
    auto split = area_selection_rects(touching, {0, 2}, {0, 5});
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0], (ui::Rectangle{0, 0, 10, 20}));
    EXPECT_EQ(split[1], (ui::Rectangle{20, 0, 10, 20}));
}

TEST(AreaSelectionRects, SpansLinesAndSkipsEmptyOnes) {
    std::vector<ui::VisualLine> lines{line_of({glyph(0, 1, 0, 10, 0), glyph(1, 2, 10, 10, 0)}, 0,
                                              0, 0),
                                      line_of({}, 1, 3, 20),
                                      line_of({glyph(4, 5, 0, 10, 0), glyph(5, 6, 10, 10, 0)}, 2,
                                              4, 40)};
    auto rects = area_selection_rects(lines, {0, 1}, {2, 1});
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (ui::Rectangle{10, 0, 10, 20}));
    EXPECT_EQ(rects[1], (ui::Rectangle{0, 40, 10, 20}));
}

TEST(AreaSelectionGeometry, RectanglesForASelectionInEitherDirectionElseTheCaret) {
    std::vector<ui::VisualLine> lines{line_of({glyph(0, 1, 0, 10, 0), glyph(1, 2, 10, 10, 0)}, 0,
                                              0, 0),
                                      line_of({glyph(3, 4, 0, 10, 0), glyph(4, 5, 10, 10, 0)}, 1,
                                              3, 20)};
    const std::string text = "ab\ncd";
    // The anchor below the cursor: the same rectangles as the other way round.
    const AreaGeometry backwards =
        area_selection_geometry(lines, text, 100, {0, 1}, TextPoint{1, 1}, false);
    const AreaGeometry forwards =
        area_selection_geometry(lines, text, 100, {1, 1}, TextPoint{0, 1}, false);
    ASSERT_TRUE(std::holds_alternative<std::vector<ui::Rectangle>>(backwards));
    EXPECT_EQ(backwards, forwards);
    EXPECT_EQ(std::get<std::vector<ui::Rectangle>>(backwards),
              (std::vector<ui::Rectangle>{{10, 0, 10, 20}, {0, 20, 10, 20}}));
    // An empty selection, or none, is the caret.
    EXPECT_EQ(area_selection_geometry(lines, text, 100, {1, 1}, TextPoint{1, 1}, false),
              AreaGeometry(ui::Point{10, 20}));
    EXPECT_EQ(area_selection_geometry(lines, text, 100, {0, 2}, std::nullopt, false),
              AreaGeometry(ui::Point{20, 0}));
}

} // namespace
} // namespace darv::app
