/*
 * Checks how the page view's scroll offset follows the caret, page numbers and page keys, by
 * calling the scrolling functions directly on a PageViewState and an Editor with no window. The
 * functions write the new offset into view.scroll_y and most return an optional that is empty when
 * there was nothing to do. The view is 1400 × 800 pixels at zoom 1 and a scene has five blocks, so
 * block 5 × n + k is block k of scene n, both from 0. The last test runs the same calls on a view
 * without pages.
 */
#include "pages/scrolling.h"

#include "pages/geometry.h"
#include "pages/page_images.h"
#include "pages/support/page_fixture.h"
#include "pages/view_inputs.h"

#include <darv/layout/locate.h>

#include <gtest/gtest.h>

namespace darv::app::pages {
namespace {

using testing::one_scene_per_page;
using testing::view_of;

// The caret's line top and bottom in the column.
std::pair<float, float> caret_line(const PageViewState& view, const editor::Editor& ed) {
    // The layout gives the caret in points on its own page; the geometry turns that into pixels
    // down the column. The result does not depend on scroll_y, so a test can take it once and then
    // move the view.
    layout::CaretRect r = layout::caret_rect(view.paginated, ed.selection().caret.block,
                                             ed.selection().caret.byte);
    PageGeometry g = page_geometry(view);
    return {g.page_top(r.page) + r.top * g.pixels_per_point,
            g.page_top(r.page) + r.bottom * g.pixels_per_point};
}

TEST(Scrolling, TheCaretKeepsSixtyFourPixelsFromTheEdges) {
    core::Script script = one_scene_per_page(4);
    editor::Editor ed(script);
    PageViewState view = view_of(script);
    ed.set_caret(2 * 5 + 1, 0, editor::SelectMode::Move); // an action line on page 2
    auto [top, bottom] = caret_line(view, ed);

    // Exactly 64 pixels of room is enough and nothing moves. A tenth of a pixel less does move the
    // view, and then to 128 pixels of room, twice the margin.
    view.scroll_y = top - 64;
    EXPECT_FALSE(scroll_caret_into_view(view, ed, false));
    view.scroll_y = top - 63.9f;
    std::optional<float> moved = scroll_caret_into_view(view, ed, false);
    ASSERT_TRUE(moved);
    EXPECT_FLOAT_EQ(view.scroll_y, top - 128);
    // The returned offset is the one already stored in the view.
    EXPECT_FLOAT_EQ(*moved, view.scroll_y);

    // Below the view: the caret ends 128 pixels above the bottom edge.
    view.scroll_y = bottom - 800 + 63;
    ASSERT_TRUE(scroll_caret_into_view(view, ed, false));
    EXPECT_FLOAT_EQ(view.scroll_y, bottom - 800 + 128);

    // Near the top of the document the target stops at 0.
    ed.set_caret(0, 0, editor::SelectMode::Move);
    // The first line is now above the view, so a scroll is needed, and going 128 pixels above the
    // line is limited by the top of the column.
    view.scroll_y = 400;
    ASSERT_TRUE(scroll_caret_into_view(view, ed, false));
    EXPECT_FLOAT_EQ(view.scroll_y, 0);
}

TEST(Scrolling, TypewriterModeCentresTheCaretLineWithAPixelOfTolerance) {
    core::Script script = one_scene_per_page(4);
    editor::Editor ed(script);
    PageViewState view = view_of(script);
    ed.set_caret(2 * 5 + 1, 0, editor::SelectMode::Move);
    auto [top, bottom] = caret_line(view, ed);
    // The middle of the line belongs at half of the 800-pixel view, so 400 is taken off.
    float centred = (top + bottom) / 2 - 400;

    // Being 0.9 pixels off is let pass; 2 pixels off is corrected, and to the exact centre.
    view.scroll_y = centred + 0.9f;
    EXPECT_FALSE(scroll_caret_into_view(view, ed, true));
    view.scroll_y = centred + 2;
    ASSERT_TRUE(scroll_caret_into_view(view, ed, true));
    EXPECT_FLOAT_EQ(view.scroll_y, centred);

    // Half a pixel would be tolerated by the typewriter scroll above, yet this call removes it.
    view.scroll_y = centred + 0.5f;
    ASSERT_TRUE(centre_caret_line(view, ed)) << "centring has no tolerance";
    EXPECT_NEAR(view.scroll_y, centred, 0.01);
}

TEST(Scrolling, GoingToAPrintedPageSkipsTheTitlePage) {
    core::Script script = one_scene_per_page(7);
    // A title field puts an unnumbered page at index 0, so from there on a page's index equals its
    // printed number.
    script.title.fields.push_back({"title", "The Tea Stall", {}});
    editor::Editor ed(script);
    PageViewState view = view_of(script);
    ASSERT_FALSE(view.paginated.pages[0].numbered);
    ASSERT_EQ(view.paginated.pages[5].number, 5u);

    std::optional<float> moved = go_to_page(view, ed, 5);
    ASSERT_TRUE(moved);
    // At zoom 1 this is 5 × 1088 = 5440, which leaves the gap above the page in view.
    EXPECT_FLOAT_EQ(view.scroll_y, 5 * page_geometry(view).pitch);
    // Page 5 (index 5) begins with scene 5's heading, block 4 × 5.
    EXPECT_EQ(ed.selection().caret, (editor::TextPos{20, 0}));
    EXPECT_TRUE(ed.selection().is_empty());

    EXPECT_FALSE(go_to_page(view, ed, 0)) << "the title page has no number";
    // Only 1 to 7 are printed on pages here; for other numbers the result is empty.
    EXPECT_FALSE(go_to_page(view, ed, 99));
    EXPECT_FALSE(go_to_page(view, ed, -1));
}

TEST(Scrolling, PageKeysStepAScreenfulAndStopAtTheDocumentEdges) {
    core::Script script = one_scene_per_page(3);
    editor::Editor ed(script);
    PageViewState view = view_of(script);
    PageGeometry g = page_geometry(view);

    // PageDown from the top: a step of 0.85 × 800 = 680 pixels, the caret on page 0 lower down.
    ASSERT_TRUE(page_caret(view, ed, editor::VerticalDirection::Down, editor::SelectMode::Move));
    EXPECT_FLOAT_EQ(view.scroll_y, 680);
    EXPECT_GT(ed.selection().caret.block, 0u);
    EXPECT_TRUE(ed.selection().is_empty());

    // On the last page's last line PageDown goes to the end of the document.
    std::size_t last = ed.script().blocks.size() - 1;
    ed.set_caret(last, ed.script().blocks[last].text.size(), editor::SelectMode::Move);
    page_caret(view, ed, editor::VerticalDirection::Down, editor::SelectMode::Move);
    EXPECT_EQ(ed.selection().caret, (editor::TextPos{last, ed.script().blocks[last].text.size()}));

    // PageUp with Shift from the first line extends to the start, keeping the anchor.
    ed.set_caret(0, 4, editor::SelectMode::Move);
    // There is no line above the first, so the caret goes from byte 4 to byte 0, while Extend
    // leaves the anchor at 4.
    view.scroll_y = 0;
    page_caret(view, ed, editor::VerticalDirection::Up, editor::SelectMode::Extend);
    EXPECT_EQ(ed.selection().anchor, (editor::TextPos{0, 4}));
    EXPECT_EQ(ed.selection().caret, (editor::TextPos{0, 0}));
    EXPECT_FLOAT_EQ(view.scroll_y, 0);

    // A short view still steps a quarter page pitch.
    view.viewport_height = 100;
    view.scroll_y = 0;
    page_caret(view, ed, editor::VerticalDirection::Down, editor::SelectMode::Move);
    EXPECT_FLOAT_EQ(view.scroll_y, 0.25f * g.pitch);
}

TEST(Scrolling, CaretVisibilityAgainstTheView) {
    core::Script script = one_scene_per_page(3);
    editor::Editor ed(script);
    PageViewState view = view_of(script);
    ed.set_caret(1 * 5 + 1, 0, editor::SelectMode::Move);
    auto [top, bottom] = caret_line(view, ed);
    // The view begins one pixel below the caret line's bottom.
    view.scroll_y = bottom + 1;
    EXPECT_EQ(caret_visibility(view, ed), CaretVisibility::Above);
    // The view ends at top - 801 + 800, one pixel above the caret line.
    view.scroll_y = top - 801;
    EXPECT_EQ(caret_visibility(view, ed), CaretVisibility::Below);
    // Ten pixels from the edge still counts as visible: the 64-pixel margin matters for scrolling,
    // not for this answer.
    view.scroll_y = top - 10;
    EXPECT_EQ(caret_visibility(view, ed), CaretVisibility::Visible);
}

} // namespace
} // namespace darv::app::pages

namespace darv::app::pages {
namespace {

TEST(EmptyPages, EveryOperationHasADefinedResultWithoutPages) {
    editor::Editor ed(core::Script{});
    PageViewState view; // no pagination yet: no pages, no layouts
    // An offset left over from elsewhere must not lead any of these calls to a page that does not
    // exist.
    view.scroll_y = 500;
    render_visible_pages(view);
    EXPECT_TRUE(view.slots.empty());
    EXPECT_EQ(marked_pages(view), (MarkedPages{0, 0}));
    EXPECT_FALSE(is_block_marked(view, marked_pages(view), 0));
    EXPECT_FALSE(scroll_caret_into_view(view, ed, false));
    EXPECT_FALSE(centre_caret_line(view, ed));
    EXPECT_FALSE(go_to_page(view, ed, 1));
    EXPECT_FALSE(page_caret(view, ed, editor::VerticalDirection::Down, editor::SelectMode::Move));
    // With no page to place the caret on, the answer is Visible, not a direction to scroll in.
    EXPECT_EQ(caret_visibility(view, ed), CaretVisibility::Visible);
    rebuild_scene_positions(view, ed.script());
    // The list is not left empty: it holds a single 0.
    EXPECT_EQ(view.scene_positions, (std::vector<float>{0}));
    // The match passed in has no page to lie on and is dropped.
    PagesViewInput in = page_view_input(view, ed, CaretConditions{}, {{5, 0, 3}}, false);
    EXPECT_FALSE(in.caret);
    EXPECT_TRUE(in.matches.empty());
}

} // namespace
} // namespace darv::app::pages
