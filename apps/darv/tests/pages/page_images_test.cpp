#include "pages/page_images.h"
#include "pages/support/page_fixture.h"

#include <darv/editor/editor.h>
#include <darv/render/page_renderer.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace darv::app::pages {
namespace {

using testing::one_scene_per_page;
using testing::shared_typesetter;
using testing::view_of;

std::vector<std::size_t> pages_with_images(const PageViewState& view) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < view.slots.size(); ++i)
        if (view.slots[i].raster)
            out.push_back(i);
    return out;
}

std::vector<std::uint64_t> versions(const PageViewState& view) {
    std::vector<std::uint64_t> out;
    for (const PageSlot& slot : view.slots)
        out.push_back(slot.raster ? slot.raster->version : 0);
    return out;
}

TEST(PageImages, TheTopOfTheScriptRendersPagesZeroToTwoAtTwiceTheirSize) {
    core::Script script = one_scene_per_page(6);
    PageViewState view = view_of(script);
    ASSERT_EQ(view.paginated.pages.size(), 6u);
    invalidate_page_rasters(view, script);

    EXPECT_EQ(pages_with_images(view), (std::vector<std::size_t>{0, 1, 2}));
    const core::PageRaster& raster = *view.slots[0].raster;
    EXPECT_EQ(raster.width, 1632u);
    EXPECT_EQ(raster.height, 2112u);
    EXPECT_EQ(raster.floor, raster.version);
    EXPECT_TRUE(raster.history.empty());
    // Pages outside the drawn range keep their dirty flags until they come into view.
    EXPECT_TRUE(view.slots[4].dirty[0]);
    EXPECT_FALSE(view.slots[1].dirty[7]);
    // Every version handed out is new, starting at 1.
    EXPECT_EQ(view.slots[0].raster->version, 1u);
    EXPECT_EQ(view.raster_version, 3u);
}

TEST(PageImages, TypingOnPageThreeRedrawsOnlyItsChangedBands) {
    core::Script script = one_scene_per_page(8);
    editor::Editor ed(script);
    PageViewState view = view_of(script);
    PageGeometry g = page_geometry(view);
    view.scroll_y = g.page_top(3) - page_gap;
    invalidate_page_rasters(view, ed.script());
    ASSERT_TRUE(view.slots[3].raster);
    std::vector<std::uint64_t> before = versions(view);
    std::shared_ptr<const core::PageRaster> shown = view.slots[3].raster;

    // The dialogue line of scene 3, near the top of page 3.
    ed.set_caret(3 * 5 + 4, 5, editor::SelectMode::Move);
    ed.type_text("x");
    relayout_document(view, shared_typesetter(), ed.script());

    std::vector<std::uint64_t> after = versions(view);
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i != 3) {
            EXPECT_EQ(after[i], before[i]) << "page " << i;
        }
    const core::PageRaster& raster = *view.slots[3].raster;
    EXPECT_GT(raster.version, before[3]);
    EXPECT_GE(raster.history.size(), 1u);
    EXPECT_LT(raster.history.size(), 8u) << "only the changed bands are redrawn";
    EXPECT_EQ(raster.floor, before[3]) << "the older image catches up from its rows";
    // Each change holds the rows of one band whose pixels changed.
    for (const core::RasterChange& change : raster.history) {
        EXPECT_LT(change.rows.top, change.rows.bottom);
        EXPECT_EQ(change.rows.top / 264, (change.rows.bottom - 1) / 264);
    }
    // The frame that showed the old image keeps it unchanged.
    EXPECT_EQ(shown->version, before[3]);
    EXPECT_NE(shown.get(), view.slots[3].raster.get());
}

// A new paragraph pushes the lines below it down the page; the image brought up to date (its
// moved lines moved within it, the rest drawn) is the page drawn afresh, byte for byte, and so
// is the image after the paragraph is taken out again.
TEST(PageImages, EnterAndBackspaceLeaveThePageAsDrawnAfresh) {
    core::Script script = one_scene_per_page(8);
    editor::Editor ed(script);
    PageViewState view = view_of(script);
    PageGeometry g = page_geometry(view);
    view.scroll_y = g.page_top(3) - page_gap;
    invalidate_page_rasters(view, ed.script());
    const std::uint64_t drawn = view.slots[3].raster->version;

    // The middle of the first action paragraph of scene 3.
    ed.set_caret(3 * 5 + 1, 20, editor::SelectMode::Move);
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "enter" : "backspace");
        if (step == 0)
            ed.enter();
        else
            ed.delete_backward();
        relayout_document(view, shared_typesetter(), ed.script());
        const core::PageRaster& raster = *view.slots[3].raster;
        const render::BandImage fresh =
            render::render_page(view.page_renderer, view.paginated, 3, g.render_scale);
        EXPECT_GT(raster.version, drawn);
        EXPECT_TRUE(raster.rgba == fresh.rgba);
    }
}

// An image kept out of view missed a re-layout; when the next one brings it into view it no
// longer shows the layout before that one, so nothing may be moved within it: it is drawn.
TEST(PageImages, AnImageThatMissedARelayoutIsDrawnNotMoved) {
    core::Script script = one_scene_per_page(12);
    editor::Editor ed(script);
    PageViewState view = view_of(script);
    PageGeometry g = page_geometry(view);
    view.scroll_y = g.page_top(4) - page_gap;
    invalidate_page_rasters(view, ed.script());
    view.scroll_y = 0;
    render_visible_pages(view);
    ASSERT_TRUE(view.slots[4].raster) << "kept near the view";

    ed.set_caret(4 * 5 + 1, 20, editor::SelectMode::Move);
    ed.enter();
    relayout_document(view, shared_typesetter(), ed.script());
    const auto& dirty = view.slots[4].dirty;
    ASSERT_TRUE(std::find(dirty.begin(), dirty.end(), true) != dirty.end())
        << "out of view, not drawn yet";

    view.scroll_y = g.page_top(4) - page_gap;
    ed.enter();
    relayout_document(view, shared_typesetter(), ed.script());
    const render::BandImage fresh =
        render::render_page(view.page_renderer, view.paginated, 4, g.render_scale);
    EXPECT_TRUE(view.slots[4].raster->rgba == fresh.rgba);
}

// A scene that fills its page and runs onto the next: forty action paragraphs of a line each.
core::Script full_pages() {
    core::Script script;
    script.blocks.push_back(core::make_block(core::BlockKind::SceneHeading, "INT. TEA STALL - DAY"));
    for (int i = 0; i < 80; ++i)
        script.blocks.push_back(core::make_block(
            core::BlockKind::Action, "Zara counts the cups, " + std::to_string(i) + " of them."));
    return script;
}

// Whether every band of the page that is not dirty holds what a fresh drawing of the page gives;
// dirty bands may show an older layout until they come into view.
void expect_clean_bands_drawn_afresh(const PageViewState& view, std::size_t page) {
    SCOPED_TRACE("page " + std::to_string(page));
    ASSERT_TRUE(view.slots[page].raster);
    const core::PageRaster& raster = *view.slots[page].raster;
    const render::BandImage fresh = render::render_page(view.page_renderer, view.paginated, page,
                                                        page_geometry(view).render_scale);
    ASSERT_EQ(raster.rgba.size(), fresh.rgba.size());
    for (std::size_t k = 0; k < bands_per_page; ++k) {
        if (view.slots[page].dirty[k])
            continue;
        const core::RowBand rows = band_rows(raster.height, k);
        const std::size_t from = std::size_t(rows.top) * raster.row_bytes();
        const std::size_t to = std::size_t(rows.bottom) * raster.row_bytes();
        EXPECT_TRUE(std::equal(raster.rgba.begin() + std::ptrdiff_t(from),
                               raster.rgba.begin() + std::ptrdiff_t(to),
                               fresh.rgba.begin() + std::ptrdiff_t(from)))
            << "band " << k;
    }
}

// After an Enter every line below it moves. Only the bands in view are drawn at once; those
// below the view, and the page after it, are drawn when the writer scrolls to them. Bands left
// dirty show an older layout, so later keystrokes neither keep nor move rows from them.
TEST(PageImages, BandsOutOfViewAreDrawnWhenTheyComeIntoView) {
    const core::Script script = full_pages();
    editor::Editor ed(script);
    PageViewState view = view_of(script);
    ASSERT_GE(view.paginated.pages.size(), 2u);
    PageGeometry g = page_geometry(view);
    // The top third of page 0 in view: rows 0 to about 800 of its 2112.
    view.viewport_height = 400;
    store_viewport(view, g.page_top(0) - page_gap, 1400, 400, g.page_top(3), ed.script());
    ASSERT_TRUE(view.slots[0].raster && view.slots[1].raster);
    const std::uint64_t next_page = view.slots[1].raster->version;

    auto enter_at = [&](std::size_t block) {
        ed.set_caret(block, 5, editor::SelectMode::Move);
        ed.enter();
        relayout_document(view, shared_typesetter(), ed.script());
    };
    enter_at(3);
    expect_clean_bands_drawn_afresh(view, 0);
    EXPECT_FALSE(view.slots[0].dirty[0]);
    EXPECT_TRUE(view.slots[0].dirty[7]) << "below the view, drawn later";
    EXPECT_EQ(view.slots[1].raster->version, next_page) << "the next page is out of view";
    EXPECT_TRUE(view.slots[1].dirty[0]);

    // Sixteen paragraphs cut below the caret pull the lines from the foot of the page up into
    // view, from rows that still show the layout before the Enter: they are drawn, not moved.
    ed.set_selection(editor::TextPos{5, 0}, editor::TextPos{21, 0});
    ed.delete_backward();
    relayout_document(view, shared_typesetter(), ed.script());
    expect_clean_bands_drawn_afresh(view, 0);
    ed.undo();
    relayout_document(view, shared_typesetter(), ed.script());
    expect_clean_bands_drawn_afresh(view, 0);

    // Lower down, bands left dirty by the first Enter come into view, and a second Enter moves
    // the lines again: the rows that still show the first layout are drawn, not moved.
    store_viewport(view, g.page_top(0) + 300, 1400, 400, g.page_top(3), ed.script());
    expect_clean_bands_drawn_afresh(view, 0);
    enter_at(5);
    expect_clean_bands_drawn_afresh(view, 0);
    enter_at(8);
    expect_clean_bands_drawn_afresh(view, 0);

    // Scrolled through both pages, every band is drawn and each page is the page drawn afresh.
    for (float y = g.page_top(0); y < g.page_top(2); y += 200)
        store_viewport(view, y, 1400, 400, g.page_top(3), ed.script());
    for (std::size_t page = 0; page < 2; ++page) {
        const auto& dirty = view.slots[page].dirty;
        EXPECT_TRUE(std::find(dirty.begin(), dirty.end(), true) == dirty.end()) << page;
        expect_clean_bands_drawn_afresh(view, page);
    }
}

TEST(PageImages, ZoomingKeepsThePlaceOnThePageAndRedrawsWhole) {
    core::Script script = one_scene_per_page(4);
    PageViewState view = view_of(script);
    view.scroll_y = 500;
    invalidate_page_rasters(view, script);

    // 468 px into the first page at zoom 1 is 351 pt down it: 514.8 px at zoom 1.1.
    std::optional<float> target = set_zoom(view, 1.1f, script);
    ASSERT_TRUE(target);
    EXPECT_NEAR(view.scroll_y, 32 + 351 * 1.1f * 4 / 3, 0.01);
    EXPECT_FLOAT_EQ(*target, view.scroll_y);
    const core::PageRaster& raster = *view.slots[0].raster;
    EXPECT_EQ(raster.width, 1796u); // ceil(612 × 1.1 × 8 / 3)
    EXPECT_EQ(raster.floor, raster.version);

    // The same effective zoom again: the preference is stored, nothing moves.
    EXPECT_FALSE(set_zoom(view, 1.1f, script));
    EXPECT_TRUE(set_zoom(view, 7.0f, script));
    EXPECT_FLOAT_EQ(view.zoom, 3.0f);
}

TEST(PageImages, ScrollingAwayReleasesFarImages) {
    core::Script script = one_scene_per_page(30);
    PageViewState view = view_of(script);
    invalidate_page_rasters(view, script);
    PageGeometry g = page_geometry(view);
    for (std::size_t page = 0; page < 30; ++page) {
        store_viewport(view, g.page_top(page) - page_gap, 1400, 800, g.page_top(30), script);
        PageRange range = rendered_pages(g, view.scroll_y, 800);
        for (std::size_t i : pages_with_images(view)) {
            EXPECT_GE(i + kept_pages_around, range.first);
            EXPECT_LE(i, range.last + kept_pages_around);
        }
    }
    EXPECT_LE(pages_with_images(view).size(), 2 * kept_pages_around + 3);
    // A page that comes back is drawn whole.
    store_viewport(view, 0, 1400, 800, g.page_top(30), script);
    ASSERT_TRUE(view.slots[0].raster);
    EXPECT_EQ(view.slots[0].raster->floor, view.slots[0].raster->version);
}

TEST(PageImages, TheScrollReportIsBoundByTheContent) {
    core::Script script = one_scene_per_page(2);
    PageViewState view = view_of(script);
    store_viewport(view, 5000, 1400, 800, 2200, script);
    EXPECT_FLOAT_EQ(view.scroll_y, 1400);
    store_viewport(view, 300, 1400, 800, 500, script);
    EXPECT_FLOAT_EQ(view.scroll_y, 0);
    // A narrower window lowers the fit-width zoom to 0.5: 968 px into the first page (726 pt)
    // is 484 px into it then.
    store_viewport(view, 1000, 1400, 800, 2200, script);
    store_viewport(view, 1000, 96 + 408, 800, 2200, script);
    EXPECT_NEAR(view.scroll_y, 32 + 484, 0.01);
}

TEST(PageImages, PagesAddedAtTheEndAreDirtyAndRemovedOnesLoseTheirSlot) {
    core::Script script = one_scene_per_page(3);
    editor::Editor ed(script);
    PageViewState view = view_of(script);
    invalidate_page_rasters(view, ed.script());

    // A new scene on its own page at the end.
    ed.set_caret(ed.script().blocks.size() - 1, ed.script().blocks.back().text.size(),
                 editor::SelectMode::Move);
    ed.enter();
    ed.set_kind(core::BlockKind::SceneHeading);
    ed.type_text("EXT. ROOF - NIGHT");
    core::Script grown = ed.script();
    grown.blocks.back().page_break_before = true;
    relayout_document(view, shared_typesetter(), grown);
    ASSERT_EQ(view.slots.size(), 4u);
    EXPECT_FALSE(view.slots[3].raster);
    for (bool d : view.slots[3].dirty)
        EXPECT_TRUE(d);

    relayout_document(view, shared_typesetter(), script);
    EXPECT_EQ(view.slots.size(), 3u);
}

TEST(PageImages, PageColoursFollowTheAppearance) {
    render::PageColours dark{{42, 41, 39}, {230, 225, 211}};
    render::PageColours sepia{{248, 240, 222}, {46, 35, 23}};
    struct Case {
        const char* name;
        Appearance appearance;
        bool night_page;
        bool system_light;
        std::optional<render::PageColours> wanted;
    };
    const Case cases[] = {
        {"dark with the night page", Appearance::Dark, true, true, dark},
        {"dark without it", Appearance::Dark, false, false, std::nullopt},
        {"sepia always", Appearance::Sepia, false, true, sepia},
        {"system while dark with the night page", Appearance::System, true, false, dark},
        {"system while light", Appearance::System, true, true, std::nullopt},
        {"light", Appearance::Light, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wanted_page_colours(c.appearance, c.night_page, c.system_light), c.wanted);
    }

    core::Script script = one_scene_per_page(1);
    PageViewState view = view_of(script);
    invalidate_page_rasters(view, script);
    std::uint64_t first = view.slots[0].raster->version;
    EXPECT_TRUE(apply_page_colours(view, dark, script));
    EXPECT_EQ(view.page_renderer.page_colours(), dark);
    std::uint64_t darkened = view.slots[0].raster->version;
    EXPECT_GT(darkened, first);
    EXPECT_EQ(view.slots[0].raster->rgba[0], 42);
    EXPECT_FALSE(apply_page_colours(view, dark, script));
    EXPECT_EQ(view.slots[0].raster->version, darkened);
    EXPECT_TRUE(apply_page_colours(view, std::nullopt, script));
    EXPECT_EQ(view.slots[0].raster->rgba[0], 255);
}

TEST(PageImages, SceneHeadingsArePlacedInTheColumn) {
    core::Script script = one_scene_per_page(3);
    PageViewState view = view_of(script);
    rebuild_scene_positions(view, script);
    PageGeometry g = page_geometry(view);
    ASSERT_EQ(view.scene_positions.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Each heading sits at the top margin of its own page.
        EXPECT_NEAR(view.scene_positions[i], g.page_top(i) + 72 * g.pixels_per_point, 2.0)
            << "scene " << i;
    }
}

} // namespace
} // namespace darv::app::pages
