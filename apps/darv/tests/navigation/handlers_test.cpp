/*
 * Sends navigation messages to an app holding a short script and checks both the state they leave
 * and the task that update returns. Scrolling and window changes are read from the task, while the
 * caret, overlays, notice and focus mode are read from the app. Each test keeps one app for
 * several messages, so later steps start from the state that earlier ones left.
 */
#include "navigation/messages.h"

#include "app/message.h"
#include "input/support/app_fixture.h"

#include <gtest/gtest.h>

namespace darv::app::navigation {
namespace {

using core::BlockKind;
using testing::app_with;
using testing::script_of;

// Three scenes, the first and third at the same place.
App three_scenes() {
    // Headings and action lines alternate, so scenes 0, 1 and 2 start at blocks 0, 2 and 4. The
    // tests below rely on these numbers.
    return app_with(script_of({{BlockKind::SceneHeading, "INT. ROOF - NIGHT"},
                               {BlockKind::Action, "Zara waits."},
                               {BlockKind::SceneHeading, "EXT. STREET - DAY"},
                               {BlockKind::Action, "Rain."},
                               {BlockKind::SceneHeading, "INT. ROOF - DAY"},
                               {BlockKind::Action, "Zara again."}}));
}

// The operation must match exactly, x of 0 included, so callers have to compute y just as the
// handler does.
bool scrolls_pages_to(const Task& t, float y) {
    for (const auto& op : t.widget_operations())
        if (op == ui::WidgetOperation::scroll_to("pages", {0.0f, y}))
            return true;
    return false;
}

TEST(NavigationHandlers, GoToSceneMovesTheCaretKeepsHeadroomAndClosesOverlays) {
    App app = three_scenes();
    app.overlays.shortcuts_open = true;
    ASSERT_EQ(app.pages.scene_positions.size(), 3u);
    // 30 less the headroom of 48 would be -18, which has to be clamped.
    app.pages.scene_positions[0] = 30; // a heading near the top scrolls to 0, not below it
    Task t = app.update(Message::GoToScene{0});
    EXPECT_TRUE(scrolls_pages_to(t, 0.0f));
    EXPECT_FALSE(app.overlays.shortcuts_open);

    // Read before the update, so the expected scroll rests on the position the handler started
    // from.
    const float heading = app.pages.scene_positions[2];
    t = app.update(Message::GoToScene{2});
    EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{4, 0}));
    EXPECT_TRUE(scrolls_pages_to(t, std::max(heading - 48, 0.0f)));

    t = app.update(Message::GoToScene{9});
    EXPECT_TRUE(t.is_none()) << "past the last scene nothing happens";
    EXPECT_EQ(app.editor.selection().caret, (editor::TextPos{4, 0}));
}

TEST(NavigationHandlers, NextSceneAtPlaceWrapsToTheFirst) {
    App app = three_scenes();
    // Block 1 lies inside the first roof scene. The next one must be block 4, passing over both
    // the current scene and the street at block 2.
    app.editor.set_caret(1, 0, editor::SelectMode::Move);
    app.update(Message::NextSceneAtPlace{"ROOF"});
    EXPECT_EQ(app.editor.selection().caret.block, 4u);
    app.update(Message::NextSceneAtPlace{"ROOF"});
    EXPECT_EQ(app.editor.selection().caret.block, 0u) << "from the last scene there, the first";
    EXPECT_TRUE(app.update(Message::NextSceneAtPlace{"NOWHERE"}).is_none());
}

TEST(NavigationHandlers, FocusModeGoesFullScreenWithANoticeOnlyOnTheWayIn) {
    App app = three_scenes();
    // Opened beforehand so that finding it closed shows that entering focus mode did it.
    app.overlays.export_panel_open = true;
    Task t = app.update(Message::ToggleFocusMode{});
    EXPECT_TRUE(app.main.focus_mode);
    EXPECT_FALSE(app.overlays.export_panel_open);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Just the page. Esc or Ctrl Shift F brings everything back.");
    bool fullscreen = false;
    // The task may combine several actions, so its leaves are searched for the window one.
    for (const auto& leaf : t.leaves())
        if (const auto* w = std::get_if<Task::Window>(leaf))
            fullscreen = w->action.mode == ui::WindowMode::Fullscreen;
    EXPECT_TRUE(fullscreen);
    // Cleared by hand, so a notice found after the second toggle could only come from leaving
    // focus mode.
    app.notice.reset();
    app.update(Message::ToggleFocusMode{});
    EXPECT_FALSE(app.main.focus_mode);
    EXPECT_FALSE(app.notice);
}

TEST(NavigationHandlers, ScrollingTheCaretOutOfViewRemembersIt) {
    App app = three_scenes();
    // Emptied first, so the value found below must come from this scroll.
    app.pages.caret_before_scroll.reset();
    ui::Viewport far;
    // The view covers y 5000 to 5200, far below a caret in a six-block script.
    far.offset.y = 5000;
    far.bounds.width = 1400;
    far.bounds.height = 200;
    far.content_bounds.height = 20000;
    app.update(Message::PagesScrolled{far});
    ASSERT_TRUE(app.pages.caret_before_scroll);
    EXPECT_EQ(*app.pages.caret_before_scroll, app.editor.selection().caret);
    // Emptied again because a second recording would store the same caret and go unnoticed. Only
    // the move from visible to hidden records it.
    app.pages.caret_before_scroll.reset();
    far.offset.y = 6000;
    app.update(Message::PagesScrolled{far});
    EXPECT_FALSE(app.pages.caret_before_scroll) << "already off screen: unchanged";

    app.pages.viewport_width = 90;
    EXPECT_TRUE(app.update(Message::FitWidth{}).is_none()) << "too narrow to fit";
    // One toggle hides the rail, so this relies on it being visible at the start.
    app.update(Message::ToggleRail{});
    EXPECT_FALSE(app.main.rail_visible);
}


} // namespace
} // namespace darv::app::navigation
