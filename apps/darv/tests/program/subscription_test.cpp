/*
 * Checks which event sources the app asks for in a given state, and which messages window events
 * turn into. Each subscription test boots an app, changes its state directly and asks
 * app_subscription or caret_blink_wanted again, so the list of sources is a result of the state
 * and of the time passed in. The listener test needs no app: app_event_listener gets an event and
 * whether a widget took it, and gives a message or nothing.
 */
#include "program/subscription.h"

#include "app/state.h"
#include "app/app_fixture.h"

#include <gtest/gtest.h>

namespace darv::app {
namespace {

using testing::BootSetup;
using Sub = ui::Subscription<Message>;

// The periods of the timers in the list, in order.
std::vector<ui::Duration> timers(const Sub& sub) {
    std::vector<ui::Duration> out;
    for (const auto& source : sub.sources)
        if (auto* every = std::get_if<Sub::Every>(&source))
            out.push_back(every->period);
    return out;
}

// Timers are told apart by their period alone, so these checks mean something only while the
// period constants differ from each other.
bool has_timer(const Sub& sub, ui::Duration period) {
    auto t = timers(sub);
    return std::find(t.begin(), t.end(), period) != t.end();
}

TEST(Subscription, ListenersAlwaysAndTimersByState) {
    BootSetup setup;
    auto [app, task] = setup.boot();
    const auto now = ui::Clock::now();
    // Fresh activity keeps the caret from counting as idle, so the blink timer is in the first
    // list.
    app.input.last_activity = now;
    Sub sub = app_subscription(app, now);
    // An assertion that stops the test, since the next lines index the first three sources.
    ASSERT_GE(sub.sources.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<Sub::Events>(sub.sources[0]));
    EXPECT_TRUE(std::holds_alternative<Sub::CloseRequests>(sub.sources[1]));
    EXPECT_TRUE(std::holds_alternative<Sub::AppearanceChanges>(sub.sources[2]));
    EXPECT_EQ(timers(sub),
              (std::vector<ui::Duration>{page_caret_blink_period, update_check_period}));

    show_notice(app.notice, "Saved", NoticeKind::Success, std::nullopt, now);
    app.sprint = Sprint{now + std::chrono::minutes(25), 0, 1500};
    app.side.pending_text = "note";
    sub = app_subscription(app, now);
    EXPECT_TRUE(has_timer(sub, notice_period));
    EXPECT_TRUE(has_timer(sub, sprint_period));
    // The frame source comes straight after the three fixed listeners, ahead of the timers.
    EXPECT_TRUE(std::holds_alternative<Sub::Frames>(sub.sources[3]));

    // A notice without expiry starts no notice timer; without a preferences path no hourly tick.
    app.notice->expires_at.reset();
    app.prefs.prefs_path.reset();
    sub = app_subscription(app, now);
    EXPECT_FALSE(has_timer(sub, notice_period));
    EXPECT_FALSE(has_timer(sub, update_check_period));

    // Nothing else about the caret has changed since the first list, so it is the tour alone that
    // removes the blink.
    app.qa = QaState{};
    sub = app_subscription(app, now);
    EXPECT_TRUE(has_timer(sub, qa_step_period));
    EXPECT_FALSE(has_timer(sub, page_caret_blink_period)) << "the tour replaces the blink";
}

TEST(Subscription, CaretBlinksOnlyWhileItCanBeSeen) {
    BootSetup setup(false);
    auto [base, task] = setup.boot();
    const auto now = ui::Clock::now();
    struct Case {
        std::string_view name;
        void (*change)(App&, ui::Instant);
        bool blinks;
    };
    // An empty command query, scene note 0 and comment block 0 all count as open: what matters is
    // that a value is set, not which one. The last two rows fix the idle limit: 59 seconds still
    // blinks, exactly 60 does not.
    const Case cases[] = {
        {"idle page", [](App&, ui::Instant) {}, true},
        {"window without focus", [](App& a, ui::Instant) { a.input.window_focused = false; }, false},
        {"command bar", [](App& a, ui::Instant) { a.overlays.command_query = ""; }, false},
        {"scene note", [](App& a, ui::Instant) { a.side.scene_note_target = 0; }, false},
        {"comment composer", [](App& a, ui::Instant) { a.side.comment_composer.block = 0; }, true},
        {"find field holds the keys", [](App& a, ui::Instant) { a.find.open = a.find.focused = true; }, false},
        {"find open, page holds the keys", [](App& a, ui::Instant) { a.find.open = true; }, true},
        {"board over the pages", [](App& a, ui::Instant) { a.main.main_mode = BoardMode::Board; }, false},
        {"board in focus mode", [](App& a, ui::Instant) {
             // The board alone stops the blink, as the row above shows; focus mode on top of it
             // brings the blink back.
             a.main.main_mode = BoardMode::Board;
             a.main.focus_mode = true; }, true},
        {"report over the pages", [](App& a, ui::Instant) { a.main.report_open = true; }, false},
        {"comment written over the report", [](App& a, ui::Instant) {
             // The open report stops the blink until a comment is being written.
             a.main.report_open = true;
             a.side.comment_composer.block = 0; }, true},
        {"a selection", [](App& a, ui::Instant) {
             // One selected character is enough to stop the blink.
             a.editor.set_selection(editor::TextPos{0, 0}, editor::TextPos{0, 1}); }, false},
        {"59 seconds idle", [](App& a, ui::Instant n) { a.input.last_activity = n - std::chrono::seconds(59); }, true},
        {"60 seconds idle", [](App& a, ui::Instant n) { a.input.last_activity = n - std::chrono::seconds(60); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [app, t] = setup.boot();
        // Set before the change, so that the two idle rows can overwrite it. Each row also boots
        // its own app, so no change carries over to the next.
        app.input.last_activity = now;
        c.change(app, now);
        EXPECT_EQ(caret_blink_wanted(app, now), c.blinks);
    }
}

TEST(Subscription, AutosaveTicksOnlyWhileEditsAreUnsaved) {
    BootSetup setup(false);
    auto [app, task] = setup.boot();
    EXPECT_FALSE(has_timer(app_subscription(app), autosave_period));
    // Makes the counts differ without touching the text. The saved count is one ahead here, so a
    // difference in that direction has to count as unsaved too.
    app.editor.set_saved_change_count(app.editor.change_count() + 1);
    EXPECT_TRUE(has_timer(app_subscription(app), autosave_period));
}

TEST(Subscription, WindowEventsBecomeMessages) {
    using ui::Status;
    const ui::KeyPressed key{ui::Key::character("a"), "a", ui::Modifiers::with_shift(), 'a', false};
    auto m = app_event_listener(key, Status::Ignored, 1);
    ASSERT_TRUE(m && m->is<Message::EditorKey>());
    EXPECT_EQ(*m, Message(Message::EditorKey{ui::Key::character("a"), "a", ui::Modifiers::with_shift(), false}));
    // A captured key still becomes a message and only carries the flag, whereas a captured input
    // method commit further down is dropped.
    m = app_event_listener(key, Status::Captured, 1);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->get_if<Message::EditorKey>()->captured) << "a key a field took never edits the script";

    EXPECT_FALSE(app_event_listener(ui::KeyReleased{ui::Key::character("a"), {}, 'a'}, Status::Ignored, 1));
    EXPECT_EQ(app_event_listener(ui::ModifiersChanged{ui::Modifiers::with_ctrl()}, Status::Ignored, 1),
              Message(Message::ModifiersChanged{ui::Modifiers::with_ctrl()}));
    // The left release is reported even when a widget took it; otherwise a drag let go over that
    // widget would never end.
    EXPECT_EQ(app_event_listener(ui::ButtonReleased{ui::MouseButton::Left}, Status::Captured, 1),
              Message(Message::DragEnded{}));
    EXPECT_FALSE(app_event_listener(ui::ButtonReleased{ui::MouseButton::Right}, Status::Ignored, 1));
    EXPECT_EQ(app_event_listener(ui::WindowUnfocused{}, Status::Ignored, 1),
              Message(Message::WindowFocusChanged{false}));
    EXPECT_EQ(app_event_listener(ui::WindowFocused{}, Status::Ignored, 1),
              Message(Message::WindowFocusChanged{true}));

    // Text from an input method takes the same path as a key: one EditorKey with all four letters,
    // not one message per letter.
    m = app_event_listener(ui::ImeCommit{"سلام"}, Status::Ignored, 1);
    ASSERT_TRUE(m && m->is<Message::EditorKey>());
    EXPECT_EQ(m->get_if<Message::EditorKey>()->text, "سلام") << "the whole commit at once";
    EXPECT_FALSE(app_event_listener(ui::ImeCommit{"سلام"}, Status::Captured, 1));
    EXPECT_FALSE(app_event_listener(ui::CursorMoved{{1, 2}}, Status::Ignored, 1));
}

} // namespace
} // namespace darv::app
