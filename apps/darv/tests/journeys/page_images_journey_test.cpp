// A writer splits and joins paragraphs in the middle of a long script, English and Urdu, and
// scrolls down through the pages the edits pushed on. Only the rows in view are drawn at once;
// whatever the window shows is, pixel for pixel, the page drawn afresh.

#include "journeys/support/journey.h"
#include "pages/geometry.h"

#include <darv/render/page_renderer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace darv::app::journeys {
namespace {

// Every page image row the "pages" view shows, against the same page drawn afresh.
void expect_view_drawn_afresh(Journey& j) {
    j.pixels();
    const pages::PageViewState& view = j.app().pages;
    const pages::PageGeometry g = pages::page_geometry(view);
    const pages::PageRange range = pages::rendered_pages(g, view.scroll_y, view.viewport_height);
    std::size_t checked = 0;
    for (std::size_t page = range.first; page <= range.last && page < view.slots.size(); ++page) {
        const double rows_per_pixel = double(g.render_scale) / double(g.pixels_per_point);
        const double top = (double(view.scroll_y) - double(g.page_top(page))) * rows_per_pixel;
        const double bottom = top + double(view.viewport_height) * rows_per_pixel;
        if (!view.slots[page].raster || bottom <= 0)
            continue;
        const core::PageRaster& raster = *view.slots[page].raster;
        const auto first = std::uint32_t(std::clamp(std::floor(top), 0.0, double(raster.height)));
        const auto end = std::uint32_t(std::clamp(std::ceil(bottom), 0.0, double(raster.height)));
        if (first >= end)
            continue;
        const render::BandImage fresh =
            render::render_page(view.page_renderer, view.paginated, page, g.render_scale);
        ASSERT_EQ(fresh.rgba.size(), raster.rgba.size()) << j.where() << ", page " << page;
        const std::size_t row = raster.row_bytes();
        const auto shown = raster.rgba.begin() + std::ptrdiff_t(first * row);
        const auto differ = std::mismatch(shown, raster.rgba.begin() + std::ptrdiff_t(end * row),
                                          fresh.rgba.begin() + std::ptrdiff_t(first * row));
        EXPECT_TRUE(differ.first == raster.rgba.begin() + std::ptrdiff_t(end * row))
            << j.where() << ", page " << page << ", row "
            << (differ.first - raster.rgba.begin()) / std::ptrdiff_t(row);
        ++checked;
    }
    EXPECT_GT(checked, 0u) << j.where();
}

// Splits a paragraph halfway down a page, types, joins it again, and scrolls on through the
// pages below, checking the view after every step.
void split_join_and_scroll(Journey& j, std::string_view typed) {
    j.press("Enter");
    expect_view_drawn_afresh(j);
    j.type(typed);
    expect_view_drawn_afresh(j);
    for (std::size_t i = 0; i < typed.size() + 1; ++i)
        j.press("Backspace");
    expect_view_drawn_afresh(j);
    j.press("Enter");
    for (int step = 0; step < 6; ++step) {
        j.scroll("pages", -10);
        expect_view_drawn_afresh(j);
    }
    j.press("Ctrl+Z");
    expect_view_drawn_afresh(j);
}

TEST(PageImagesJourney, EnglishPagesInViewAreDrawnAfreshAfterEnterAndScrolling) {
    Journey j;
    const auto path = j.documents() / "big-fish.fountain";
    write_file(path, read_file(corpus_file("fountain/big-fish.fountain")));
    j.restart({path.string()});
    ASSERT_GT(j.app().pages.paginated.pages.size(), 40u) << j.where();
    j.press("Ctrl+End");
    for (int i = 0; i < 20; ++i)
        j.press("PageUp");
    j.press("End");
    j.press("Left");
    split_join_and_scroll(j, "And then the river.");
    j.snapshot("page-images-english");
}

TEST(PageImagesJourney, UrduPagesInViewAreDrawnAfreshAfterEnterAndScrolling) {
    std::string speech;
    for (int i = 0; i < 120; ++i)
        speech += "بارش کی رات تھی اور گلی میں کوئی نہیں تھا۔ ";
    std::string script = "اندرونی۔ پرانا گھر، بیٹھک – رات\n\n";
    for (int scene = 0; scene < 3; ++scene)
        script += "بارش کی آواز۔ ایک پرانا پنکھا آہستہ آہستہ گھوم رہا ہے۔\n\n@نسرین\n" + speech +
                  "\n\n";
    JourneyOptions urdu;
    urdu.language = "ur";
    Journey j(urdu);
    const auto path = j.documents() / "barish.fountain";
    write_file(path, script);
    j.restart({path.string()});
    ASSERT_GT(j.app().pages.paginated.pages.size(), 4u) << j.where();
    // Halfway into the second speech.
    j.press("Ctrl+Home");
    for (int i = 0; i < 5; ++i)
        j.press("PageDown");
    split_join_and_scroll(j, "اور پھر");
    j.snapshot("page-images-urdu");
}

// A start shows the page in view first; the pages below it are drawn in the moments after,
// and scrolling down to them then finds them drawn as they would be afresh, the script as it
// was opened.
TEST(PageImagesJourney, PagesBelowTheFirstAreDrawnSoonAfterTheStart) {
    Journey j;
    const auto path = j.documents() / "big-fish.fountain";
    write_file(path, read_file(corpus_file("fountain/big-fish.fountain")));
    j.restart({path.string()});
    const core::Script opened = j.script();
    const pages::PageViewState& view = j.app().pages;
    ASSERT_GT(view.slots.size(), 3u) << j.where();
    EXPECT_TRUE(view.slots[0].raster) << j.where();
    EXPECT_FALSE(view.slots[2].raster) << j.where() << ": drawn before the first frame";
    j.wait_seconds(1);
    EXPECT_FALSE(view.ahead_limit) << j.where();
    const pages::PageGeometry g = pages::page_geometry(view);
    const pages::PageRange range = pages::rendered_pages(g, view.scroll_y, view.viewport_height);
    for (std::size_t page = 0; page <= range.last; ++page)
        EXPECT_TRUE(view.slots[page].raster) << j.where() << ", page " << page;
    for (int step = 0; step < 4; ++step) {
        j.scroll("pages", -10);
        expect_view_drawn_afresh(j);
    }
    EXPECT_EQ(j.script(), opened) << j.where();
    EXPECT_FALSE(j.app().document.autosaved_revision) << j.where();
}

} // namespace
} // namespace darv::app::journeys
