// A writer deep in a feature script makes the window narrower and then wide again, so that the
// pages' fit-width zoom changes each time. Narrower, the line being written stays where it
// showed in the view; scrolled away from the caret and made wide again, the line at the top of
// the view stays at the top. At the first page, the middle and the end of the script.

#include "journeys/support/journey.h"

#include "pages/geometry.h"

#include <darv/layout/locate.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace darv::app::journeys {
namespace {

// About six scenes a page.
std::string feature_script(int scenes) {
    std::string out;
    for (int i = 1; i <= scenes; ++i) {
        out += "INT. ROOM " + std::to_string(i) + " - DAY\n\n";
        out += "The light moves across the floor while nobody speaks, and the clock on the wall "
               "keeps its own time.\n\n";
        out += "ANNA\nWe should go before it gets dark.\n\n";
    }
    return out;
}

// The offset the frame's "pages" column shows ("offset X,Y" in the dump).
std::optional<float> shown_offset(Journey& j) {
    const ui::DumpNode frame = j.frame();
    const ui::DumpNode* pages = frame.find_id("pages");
    if (!pages)
        return std::nullopt;
    const std::size_t comma = pages->text.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    return std::stof(pages->text.substr(comma + 1));
}

// Where the caret's line starts, in pixels below the top of the view.
float caret_in_view(Journey& j) {
    const App& app = j.app();
    const editor::TextPos caret = app.editor.selection().caret;
    const auto rect = layout::find_caret_rect(app.pages.paginated, caret.block, caret.byte);
    EXPECT_TRUE(rect && rect->found) << j.where();
    if (!rect || !rect->found)
        return NAN;
    const pages::PageGeometry g = pages::page_geometry(app.pages);
    return g.page_top(rect->page) + rect->top * g.pixels_per_point - app.pages.scroll_y;
}

pages::ColumnPlace top_of_view(Journey& j) {
    return pages::column_place(pages::page_geometry(j.app().pages), j.app().pages.scroll_y);
}

float zoom(Journey& j) { return pages::page_geometry(j.app().pages).zoom; }

void expect_frame_shows_the_offset(Journey& j) {
    const std::optional<float> shown = shown_offset(j);
    ASSERT_TRUE(shown) << j.where();
    EXPECT_NEAR(*shown, j.app().pages.scroll_y, 1.0f)
        << j.where() << ": the column shows another offset than the program holds";
}

TEST(WindowResizeJourney, TheWritersPlaceStaysThroughChangesOfTheFitZoom) {
    for (const int page : {1, 60, 120}) {
        SCOPED_TRACE("page " + std::to_string(page));
        Journey j;
        const auto path = j.documents() / "feature.fountain";
        write_file(path, feature_script(800));
        j.restart({path.string()});
        ASSERT_GE(j.app().pages.paginated.pages.size(), 121u) << j.where();

        j.press("Ctrl+K");
        j.type(std::to_string(page));
        j.press("Enter");
        const float wide_zoom = zoom(j);
        const float caret_before = caret_in_view(j);
        ASSERT_GE(caret_before, 0) << j.where() << ": the caret's line shows after Go to page";
        ASSERT_LT(caret_before, j.app().pages.viewport_height) << j.where();
        const std::size_t caret_page =
            j.app().pages.paginated.first_page[j.app().editor.selection().caret.block];
        // On the page asked for, or in a block that runs onto it from the page before.
        EXPECT_LE(caret_page + 1, std::size_t(page)) << j.where();
        EXPECT_GE(caret_page + 2, std::size_t(page)) << j.where();

        // Narrower: the caret's line keeps its place in the view. On the first page the view
        // already stands at the top of the column, which it cannot pass: it stays there, and
        // the line rises with the smaller margin above it.
        j.resize({900, 880});
        ASSERT_LT(zoom(j), wide_zoom) << j.where() << ": the narrower window lowers the zoom";
        expect_frame_shows_the_offset(j);
        if (page == 1) {
            EXPECT_EQ(j.app().pages.scroll_y, 0.0f) << j.where();
            EXPECT_GT(caret_in_view(j), 0.0f) << j.where();
            EXPECT_LT(caret_in_view(j), caret_before) << j.where();
        } else {
            EXPECT_NEAR(caret_in_view(j), caret_before, 2.0f) << j.where();
        }

        // Scrolled on so that the caret is out of sight; wide again: the top of the view is
        // the same line of the same page.
        j.scroll("pages", -8);
        const float narrow_zoom = zoom(j);
        const pages::ColumnPlace top = top_of_view(j);
        ASSERT_LT(caret_in_view(j), 0) << j.where() << ": the caret is above the view";
        j.resize({1360, 880});
        ASSERT_GT(zoom(j), narrow_zoom) << j.where();
        expect_frame_shows_the_offset(j);
        const pages::ColumnPlace after = top_of_view(j);
        EXPECT_EQ(after.page, top.page) << j.where();
        EXPECT_NEAR(after.points, top.points, 1.5f) << j.where();
        EXPECT_NEAR(after.pixels_past, top.pixels_past, 1.5f) << j.where();
    }
}

} // namespace
} // namespace darv::app::journeys
