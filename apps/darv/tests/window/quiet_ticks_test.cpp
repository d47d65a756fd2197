// The caret's blink and the autosave's ticks come several times a second while the writer types;
// one that changes nothing on screen keeps the window's tree and draws no frame, and the frame
// then shown is the one a whole new view would draw. Driven through the window with its
// subscription, as the program runs. A wheel step over the board that stays within the rows it
// built keeps the tree too: only the scrollable's offset moves, and the frame drawn is again the
// whole view's (written, farthest down, to DARV_SHOTS when it names a folder).

#include "input/support/app_fixture.h"
#include "kit/palette.h"
#include "pages/support/shots.h"
#include "panels/board.h"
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

// 190 scenes, as many as a feature film's, some with a tag, a note or a speaker.
App many_scenes(UiLanguage language, Appearance appearance) {
    const bool urdu = language == UiLanguage::Urdu;
    core::Script script;
    const auto add = [&](BlockKind kind, std::string text) {
        core::Block b;
        b.kind = kind;
        b.text = std::move(text);
        script.blocks.push_back(std::move(b));
    };
    for (int i = 0; i < 190; ++i) {
        add(BlockKind::SceneHeading, (urdu ? "اندرونی۔ کمرہ " : "INT. ROOM ") + std::to_string(i) +
                                         (urdu ? " - دن" : " - DAY"));
        if (i % 4 == 1)
            script.blocks.back().tag = core::TagColour::Blue;
        if (i % 5 == 2)
            script.blocks.back().note = urdu ? "پہلی بار یہ بات زبان پر آتی ہے۔" : "The first time they say it.";
        add(BlockKind::Action, urdu ? "زارا چائے ڈالتی ہے۔" : "Zara pours tea.");
        if (i % 3 == 0) {
            add(BlockKind::Character, urdu ? "بلال" : "BILAL");
            add(BlockKind::Dialogue, urdu ? "کب سے؟" : "Since when?");
        }
    }
    if (urdu)
        script.settings.language = core::Language::Urdu;
    App app = app::testing::app_with(std::move(script));
    app.prefs.ui_language = language;
    app.prefs.appearance = appearance;
    app.main.rail_visible = true;
    return app;
}

// A frame's pixels, folded into one number (FNV-1a), to set a run of frames beside another.
std::uint64_t pixels_hash(const ui::Screenshot& shot) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t byte : shot.rgba)
        h = (h ^ byte) * 1099511628211ull;
    return h ^ (std::uint64_t{shot.width} << 32 | shot.height);
}

TEST(KeptViews, BoardWheelStepsWithinTheBuiltRowsKeepTheTreeAndShowTheWholeViewsFrame) {
    struct Look {
        UiLanguage language;
        Appearance appearance;
        const char* name;
    };
    const Look looks[] = {{UiLanguage::English, Appearance::Light, "English, light"},
                          {UiLanguage::Urdu, Appearance::Dark, "Urdu, dark"}};
    // Down through several stretches and back up to the top, a fast wheel's step (three lines) at a
    // time, well past the rows first built; the frame
    // after each step, drawn from the tree as the steps left it or, with `whole`, from a view
    // built afresh after each step.
    struct Run {
        std::vector<std::uint64_t> frames;
        int kept = 0;
        int rebuilt = 0;
    };
    const auto scroll_board = [](const Look& look, bool whole) {
        Run run;
        auto h = live_window_harness(many_scenes(look.language, look.appearance), {1360, 880});
        h->send(Message::ShowBoard{});
        h->render();
        EXPECT_EQ(h->state().main.main_mode, BoardMode::Board);
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* board = root.find_id(panels::board_id);
        if (!board) {
            ADD_FAILURE() << "no board";
            return run;
        }
        // On the scrollbar, so that no card's hover changes with the scroll.
        const ui::Rectangle area = board->bounds;
        h->move_cursor({area.x + area.width - 4, area.y + area.height / 2});
        h->render();
        for (int step = 0; step < 30; ++step) {
            SCOPED_TRACE(step);
            const float before = h->state().main.board_scroll_y;
            h->scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Lines, 0, step < 15 ? -3.0f : 3.0f});
            const float after = h->state().main.board_scroll_y;
            const bool same_stretch =
                panels::board_build_stretch_of(before) == panels::board_build_stretch_of(after);
            EXPECT_EQ(h->state().view_kept, same_stretch) << "scrolled from " << before << " to " << after;
            (h->state().view_kept ? run.kept : run.rebuilt) += 1;
            run.frames.push_back(pixels_hash(whole ? rebuilt_frame(*h) : h->render()));
            if (!whole && step == 14)
                pages::testing::save_shot(*h, std::string("board-wheel-kept-") +
                                                  (look.language == UiLanguage::Urdu ? "urdu-dark" : "english-light"));
        }
        EXPECT_EQ(h->state().main.board_scroll_y, 0) << "back at the top";
        return run;
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        const Run kept = scroll_board(look, false);
        const Run whole = scroll_board(look, true);
        EXPECT_GT(kept.kept, kept.rebuilt) << "most steps stay within a stretch";
        EXPECT_GT(kept.rebuilt, 0) << "the steps crossed into other stretches";
        ASSERT_EQ(kept.frames.size(), whole.frames.size());
        for (std::size_t i = 0; i < kept.frames.size(); ++i)
            EXPECT_EQ(kept.frames[i], whole.frames[i]) << "the frame after wheel step " << i
                                                        << " is not the whole view's";
    }
    set_palette_index(PaletteIndex::Light);
}

} // namespace
} // namespace darv::app::window
