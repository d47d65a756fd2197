/*
 * Checks the arithmetic that stacks pages in a scrolled column, with plain numbers and no window.
 * page_geometry turns a zoom, a window width and a page size in points into pixel sizes, and the
 * other functions take that result to find the pages at a scroll offset or to carry a place from
 * one zoom to another. Most cases use a Letter page of 612 by 792 points in a window too wide to
 * shrink it.
 */
#include "pages/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace darv::app::pages {
namespace {

TEST(PageGeometry, LetterAtZoomOneInAWideWindow) {
    // A point is 4/3 pixels at zoom 1, so the page is 792 × 4/3 = 1056 high, and the gap of 32
    // makes the pitch 1088. The render scale is twice the pixels per point.
    PageGeometry g = page_geometry(1.0f, 2000, 612, 792);
    EXPECT_FLOAT_EQ(g.pixels_per_point, 1.3333334f);
    EXPECT_NEAR(g.pitch, 1088, 0.01);
    EXPECT_NEAR(g.render_scale, 2.6666667, 1e-5);
    EXPECT_FLOAT_EQ(g.page_top(0), 32);
    EXPECT_NEAR(g.page_top(2), 32 + 2 * 1088, 0.02);
}

TEST(PageGeometry, EffectiveZoomFollowsTheFitWidthAndItsLimits) {
    struct Case {
        const char* name;
        float zoom;
        float viewport_width;
        float expected;
    };
    float nan = std::numeric_limits<float>::quiet_NaN();
    // The fit is (width − 96) / 816, where 816 is 612 points in pixels, rounded down to
    // hundredths: 815 / 816 = 0.9988 gives 0.99, since rounding up would overflow the window. The
    // smaller of fit and preference wins, then the floor of 0.5 applies.
    const Case cases[] = {
        {"a wide window keeps the preference", 1.5f, 3000, 1.5f},
        {"a narrow window fits the width in hundredths", 2.0f, 96 + 816, 1.0f},
        {"a slightly narrower one rounds down", 2.0f, 96 + 815, 0.99f},
        {"narrower than the margin leaves the preference", 0.7f, 90, 0.7f},
        {"the floor is half size", 0.2f, 3000, 0.5f},
        {"the floor holds against a tiny fit", 1.0f, 200, 0.5f},
        {"not a number gives the fit", nan, 96 + 816, 1.0f},
        {"not a number without a fit is the default zoom", nan, 50, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(effective_zoom(c.zoom, c.viewport_width, 612), c.expected);
    }
    // Infinity stands for no fit, so taking the smaller value leaves the preference alone. It
    // covers a window narrower than the margin and a page without width.
    EXPECT_TRUE(std::isinf(fit_width_zoom(50, 612)));
    EXPECT_TRUE(std::isinf(fit_width_zoom(1000, 0)));
}

TEST(PageGeometry, DrawnRangeRunsFromTheTopPageToOnePastTheBottom) {
    PageGeometry g = page_geometry(1.0f, 2000, 612, 792);
    // Both ends of a range are included. The view ends at 800, inside page 0, yet the range
    // reaches page 2, so pages are ready before they scroll in.
    EXPECT_EQ(rendered_pages(g, 0, 800), (PageRange{0, 2}));
    EXPECT_EQ(rendered_pages(g, -1000, 800), (PageRange{0, 1}));
    float at_100 = g.page_top(100);
    EXPECT_EQ(rendered_pages(g, at_100, 800), (PageRange{100, 102}));
}

TEST(PageGeometry, PagesInViewAreThoseWithSomeRowOnScreen) {
    // Pages 1056 pixels high at 32 + k × 1088.
    const PageGeometry g = page_geometry(1.0f, 2000, 612, 792);
    struct Case {
        std::string_view name;
        float scroll_y, height;
        PageRange expected;
    };
    // Page 1 starts at 1120, so a view of exactly that height shows none of it and one pixel more
    // does. A gap counts with the page above: at 1112, past the last row of page 0 at 1088, the
    // range still starts at 0.
    const Case cases[] = {
        {"the first page alone at the top", 0, 800, {0, 0}},
        {"the second page's top just in view", 0, g.page_top(1) + 1, {0, 1}},
        {"the second page's top just below the edge", 0, g.page_top(1), {0, 0}},
        {"scrolled into the gap below a page", g.page_top(1) - 8, 800, {0, 1}},
        {"a tall view over three pages", g.page_top(4) + 100, 2400, {4, 6}},
        {"scrolled above the column", -1000, 800, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pages_in_view(g, c.scroll_y, c.height), c.expected);
        const PageRange drawn = rendered_pages(g, c.scroll_y, c.height);
        // The drawn range must contain the visible one, or a page on screen would stay blank.
        EXPECT_LE(drawn.first, c.expected.first);
        EXPECT_GE(drawn.last, c.expected.last);
    }
}

TEST(PageGeometry, BandsAreEvenRowsWithTheRemainderLast) {
    // The bounds are half open: one band's end is the next one's start, so no row is drawn twice
    // or skipped.
    EXPECT_EQ(band_rows(2112, 0), (core::RowBand{0, 264}));
    EXPECT_EQ(band_rows(2112, 7), (core::RowBand{1848, 2112}));
    // 2245 / 8 = 280.6: bands of 280 rows, the last takes 285.
    EXPECT_EQ(band_rows(2245, 1), (core::RowBand{280, 560}));
    EXPECT_EQ(band_rows(2245, 7), (core::RowBand{1960, 2245}));
    // 2 rows: bands of 0 rows, all in the last.
    EXPECT_EQ(band_rows(2, 3), (core::RowBand{0, 0}));
    EXPECT_EQ(band_rows(2, 7), (core::RowBand{0, 2}));
}

// A place at one zoom is the same line of the same page at another: the 32-pixel gaps keep their
// size, so deep in a script the place is far from the offset scaled by the zoom.
TEST(PageGeometry, AColumnPlaceKeepsItsPageAndLineAcrossZooms) {
    const PageGeometry at_1 = page_geometry(1.0f, 2000, 612, 792); // pitch 1088
    const PageGeometry at_half = page_geometry(0.5f, 2000, 612, 792); // pitch 560
    struct Case {
        std::string_view name;
        float y_at_1;
        ColumnPlace place;
        float y_at_half;
    };
    // A place is a page, points down that page, and pixels outside it, negative above the first
    // page. Points scale with the zoom and the outside pixels do not. On page 60, 64624 becomes
    // 33272 at half zoom, where plain halving would give 32312, nearly two pages short.
    const Case cases[] = {
        {"the top of the column", 0, {0, 0, -32}, 0},
        {"the first page's top edge", 32, {0, 0, 0}, 32},
        {"a line of the first page", 32 + 400, {0, 300, 0}, 32 + 200},
        {"the gap below the first page", 32 + 1056 + 10, {0, 792, 10}, 32 + 528 + 10},
        {"a line of page 60", 32 + 59 * 1088 + 400, {59, 300, 0}, 32 + 59 * 560 + 200},
        {"a line of page 120", 32 + 119 * 1088 + 400, {119, 300, 0}, 32 + 119 * 560 + 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ColumnPlace place = column_place(at_1, c.y_at_1);
        EXPECT_EQ(place.page, c.place.page);
        EXPECT_NEAR(place.points, c.place.points, 0.01);
        EXPECT_NEAR(place.pixels_past, c.place.pixels_past, 0.01);
        EXPECT_NEAR(column_y(at_1, place), c.y_at_1, 0.05);
        EXPECT_NEAR(column_y(at_half, place), c.y_at_half, 0.05);
    }
}

} // namespace
} // namespace darv::app::pages
