/*
 * Sends clicks, drags, modifier and focus changes through App::update and reads back the
 * selection, the press phase and the scroll. The message tests share a four-block script laid over
 * two pages and aim at a block's first letter in page points; a click has to come before a drag,
 * because it opens the press the drag extends. The mapping from a drag to a page and the caret's
 * blink are called as plain functions with explicit inputs. The last tests cover text waiting to
 * be typed and pictures written to a folder.
 */
#include "input/page_pointer.h"

#include "app/message.h"
#include "app/temp_folder.h"
#include "input/support/app_fixture.h"
#include "pages/geometry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace darv::app::input {
namespace {

using core::BlockKind;
using testing::app_with;
using testing::script_of;

core::Script two_pages() {
    core::Script s = script_of({{BlockKind::SceneHeading, "INT. TEA STALL - DAY"},
                                {BlockKind::Action, "Zara pours tea for the first customer."},
                                {BlockKind::SceneHeading, "EXT. ROOF - NIGHT"},
                                {BlockKind::Action, "The city hums below."}});
    // The forced break puts blocks 2 and 3 on page index 1, so a test can aim at either page by
    // block number alone.
    s.blocks[2].page_break_before = true;
    return s;
}

// The point of a block's first letter on its page.
PagePoint start_of(const App& app, std::size_t block) {
    layout::CaretRect r = layout::caret_rect(app.pages.paginated, block, 0);
    // Half a point right of the caret's edge and halfway down its line, so the point falls inside
    // the first letter rather than on a boundary.
    return {r.page, r.x + 0.5f, (r.top + r.bottom) / 2};
}

TEST(PagePointer, APressBecomesADragPastFourPixels) {
    App app = app_with(two_pages());
    PagePoint p = start_of(app, 1);
    app.update(Message::PageClick{p});
    ASSERT_EQ(app.pages.press.phase, pages::PressPhase::Pressed);
    editor::Selection pressed = app.editor.selection();

    // Points are divided by this scale so that 3 / s is three screen pixels at whatever zoom the
    // fixture ends up with.
    float s = pages::page_geometry(app.pages).pixels_per_point;
    app.update(Message::PageDrag{{p.page, p.x + 3 / s, p.y}});
    EXPECT_EQ(app.editor.selection(), pressed) << "3 pixels is still a click";
    EXPECT_EQ(app.pages.press.phase, pages::PressPhase::Pressed);
    app.update(Message::PageDrag{{p.page, p.x + 40 / s, p.y}});
    EXPECT_EQ(app.pages.press.phase, pages::PressPhase::Dragging);
    EXPECT_EQ(app.editor.selection().anchor, pressed.caret);
    EXPECT_GT(app.editor.selection().caret.byte, pressed.caret.byte);
}

TEST(PagePointer, DragsRunPastPageEdgesButNotPastTheEnds) {
    struct Case {
        const char* name;
        PagePoint in;
        std::uint64_t page;
    };
    // At 4/3 pixels per point the 32-pixel gap is 24 points and half of it is 12, so 11 points
    // below the page stays and 40 crosses. Crossing leaves y at 40 − 24 = 16 points on the next
    // page.
    const float s = 96.0f / 72.0f, h = 792;
    const Case cases[] = {
        {"below the page onto the next", {0, 50, h + 40}, 1},
        {"within half the gap stays", {0, 50, h + 11}, 0},
        {"above the page onto the one before", {1, 50, -40}, 0},
        {"below the last page stays on it", {1, 50, h + 400}, 1},
        {"above the first page stays on it", {0, 50, -400}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(page_under_drag(c.in, s, h, 2).page, c.page);
    }
    // Moving down a page takes off the page's height and the gap.
    EXPECT_NEAR(page_under_drag({0, 50, h + 40}, s, h, 2).y, 40 - 32 / s, 1e-3);
}

TEST(PagePointer, DraggingNearTheViewEdgeScrollsAtMostSixtyPixels) {
    struct Case {
        const char* name;
        float pixels_above_top;
        float scrolled_by;
    };
    const Case cases[] = {
        {"10 pixels above the top", 10, -46},
        {"100 pixels above the top", 100, -60},
        {"inside the margin's edge", -36, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = app_with(two_pages());
        app.pages.scroll_y = 600;
        PagePoint p = start_of(app, 3);
        app.update(Message::PageClick{p});
        float s = pages::page_geometry(app.pages).pixels_per_point;
        float page_top = pages::page_gap + float(p.page) * app.pages.paginated.page_height * s +
                         float(p.page) * pages::page_gap;
        // The pointer's y in the view is page_top + y × s − scroll.
        float y = (600 - c.pixels_above_top - page_top) / s;
        Task task = app.update(Message::PageDrag{{p.page, p.x, y}});
        EXPECT_NEAR(app.pages.scroll_y, 600 + c.scrolled_by, 0.05);
        // A scroll must come with a widget operation in the returned task, and a drag that scrolls
        // nothing must return none.
        EXPECT_EQ(task.widget_operations().empty(), c.scrolled_by == 0);
    }
}

TEST(PagePointer, AClickOnTheTitlePageStartsNoPress) {
    core::Script script = two_pages();
    // A title field adds an unnumbered title page at index 0, which moves the script's own text on
    // to index 1; the assertion below confirms this before the click is aimed.
    script.title.fields.push_back({"title", "The Tea Stall", {}});
    App app = app_with(script);
    ASSERT_FALSE(app.pages.paginated.pages[0].numbered);
    editor::Selection before = app.editor.selection();
    app.update(Message::PageClick{{0, 300, 300}});
    EXPECT_EQ(app.pages.press.phase, pages::PressPhase::None);
    app.update(Message::PageDrag{{1, 100, 100}});
    EXPECT_EQ(app.editor.selection(), before) << "a drag without a press does nothing";
}

TEST(PagePointer, ShiftClickExtendsAndClicksEndTheFindFieldsHold) {
    App app = app_with(two_pages());
    app.update(Message::PageClick{start_of(app, 1)});
    editor::TextPos anchor = app.editor.selection().caret;
    app.find.open = true;
    app.find.focused = true;
    app.completion.completions = editor::CompletionList{{"ZARA"}, 1, 0, 0};
    // PageClick carries only a point, so Shift has to reach the app beforehand as its own message.
    app.update(Message::ModifiersChanged{ui::Modifiers::with_shift()});
    app.update(Message::PageClick{start_of(app, 3)});
    EXPECT_EQ(app.editor.selection().anchor, anchor);
    EXPECT_EQ(app.editor.selection().caret.block, 3u);
    EXPECT_FALSE(app.find.focused);
    EXPECT_FALSE(app.completion.completions);
}

TEST(PagePointer, LosingTheFocusEndsThePress) {
    App app = app_with(two_pages());
    PagePoint p = start_of(app, 1);
    app.update(Message::PageClick{p});
    // No release is sent: the focus change alone has to end the press, or the drag below would
    // extend the selection.
    app.update(Message::WindowFocusChanged{false});
    editor::Selection before = app.editor.selection();
    app.update(Message::PageDrag{{p.page, p.x + 100, p.y}});
    EXPECT_EQ(app.editor.selection(), before);
    EXPECT_FALSE(app.input.window_focused);
}

TEST(PagePointer, DoubleAndTripleClicksSelectAWordAndTheBlock) {
    App app = app_with(two_pages());
    PagePoint p = start_of(app, 1);
    app.update(Message::PageDoubleClick{p});
    // Offsets count bytes within block 1: "Zara" covers 0 to 4, and the whole line is 38 bytes
    // long.
    EXPECT_EQ(app.editor.selection().start(), (editor::TextPos{1, 0}));
    EXPECT_EQ(app.editor.selection().end(), (editor::TextPos{1, 4}));
    app.update(Message::PageTripleClick{p});
    EXPECT_EQ(app.editor.selection().end(), (editor::TextPos{1, 38}));
    EXPECT_EQ(app.pages.press.phase, pages::PressPhase::Pressed);
}

TEST(InputTimers, TheCaretBlinksOnlyWhenIdle) {
    using namespace std::chrono_literals;
    ui::Instant t0{};
    // The limit is 530 ms inclusive: one millisecond earlier the result is still true.
    EXPECT_TRUE(caret_shown_after_blink(true, t0, t0 + 529ms));
    EXPECT_FALSE(caret_shown_after_blink(true, t0, t0 + 530ms));
    EXPECT_TRUE(caret_shown_after_blink(false, t0, t0 + 10s));
}

TEST(InputTimers, PendingTextArrivesWithItsLineBreaks) {
    App app = app_with(two_pages());
    app.side.pending_text = "Rain all day.\nZara keeps the stall open.";
    app.side.pending_text_area = PendingArea::SceneNote;
    app.update(Message::TypePendingText{});
    EXPECT_EQ(app.side.scene_note_area.text, "Rain all day.\nZara keeps the stall open.");
    // The cursor must stand after the last byte, past the line break, as if the text had been
    // typed there.
    EXPECT_EQ(app.side.scene_note_area.cursor, app.side.scene_note_area.text.size());
    EXPECT_FALSE(app.side.pending_text);
}

TEST(InputTimers, TourPicturesAreWrittenOnlyWithAFolder) {
    App app = app_with(two_pages());
    // Two pixels by one in RGBA, four bytes each: an opaque red pixel, then an opaque blue one.
    ui::Screenshot shot{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
    app.update(Message::QaScreenshot{"none", shot}); // no folder: nothing, no crash

    const testing::TempFolder folder;
    app.qa = QaState{};
    app.qa->folder = folder.path();
    app.update(Message::QaScreenshot{"welcome", shot});
    EXPECT_TRUE(std::filesystem::exists(folder / "welcome.png"));
}

} // namespace
} // namespace darv::app::input
