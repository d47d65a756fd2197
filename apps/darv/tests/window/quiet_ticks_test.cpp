// The caret's blink and the autosave's ticks come several times a second while the writer types;
// one that changes nothing on screen keeps the window's tree and draws no frame, and the frame
// then shown is the one a whole new view would draw. Driven through the window with its
// subscription, as the program runs.

#include "input/support/app_fixture.h"
#include "window/support/window_harness.h"

#include <gtest/gtest.h>

namespace darv::app::window {
namespace {

using core::BlockKind;
using testing::live_window_harness;

App two_scenes(UiLanguage language) {
    App app = app::testing::app_with(app::testing::script_of(
        {{BlockKind::SceneHeading, "INT. TEA STALL - DAY"},
         {BlockKind::Action, "Zara pours tea."},
         {BlockKind::SceneHeading, "EXT. ROAD - NIGHT"},
         {BlockKind::Action, "Rain."}}));
    app.prefs.ui_language = language;
    app.main.rail_visible = true;
    app.editor.set_caret(1, app.editor.script().blocks[1].text.size(), editor::SelectMode::Move);
    return app;
}

// The frame a whole new view draws: a message no tick is, which changes nothing, makes the
// window build its view and lay it out again.
ui::Screenshot rebuilt_frame(ui::Harness<App, Message>& h) {
    h.send(Message::ModifiersChanged{h.state().input.modifiers});
    EXPECT_FALSE(h.state().view_kept);
    return h.render();
}

TEST(QuietTicks, ATickThatChangesNothingShownDrawsNoFrameAndLeavesTheWholeViewsFrame) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        SCOPED_TRACE(language == UiLanguage::Urdu ? "Urdu" : "English");
        auto h = live_window_harness(two_scenes(language), {1360, 880});
        h->type(" And waits");
        h->render();
        // The blink and the autosave's ticks while the typing goes on.
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // The writer's last key was just now (the handlers read the real clock, and a
            // sanitizer build may take longer than a blink to get here).
            h->state().input.last_activity = ui::Clock::now();
            const std::uint64_t presents = h->presents();
            h->advance(std::chrono::milliseconds(530));
            h->run_jobs();
            EXPECT_TRUE(h->state().view_kept);
            EXPECT_FALSE(h->needs_redraw());
            EXPECT_EQ(h->presents(), presents) << "a tick that changed nothing showed a frame";
            const ui::Screenshot kept = h->render();
            const ui::Screenshot whole = rebuilt_frame(*h);
            EXPECT_TRUE(kept.rgba == whole.rgba) << "the kept frame is not the whole view's";
        }
        // A pause: the caret blinks off, and that is drawn.
        h->state().input.last_activity = ui::Clock::now() - std::chrono::seconds(5);
        const ui::Screenshot shown = h->render();
        const std::uint64_t presents = h->presents();
        h->advance(std::chrono::milliseconds(530));
        EXPECT_FALSE(h->state().input.caret_shown);
        EXPECT_FALSE(h->state().view_kept);
        EXPECT_EQ(h->presents(), presents + 1) << "the caret's blink was not shown";
        const ui::Screenshot blinked = h->render();
        EXPECT_FALSE(blinked.rgba == shown.rgba) << "the caret's blink was not drawn";
        EXPECT_TRUE(blinked.rgba == rebuilt_frame(*h).rgba);
    }
}

} // namespace
} // namespace darv::app::window
