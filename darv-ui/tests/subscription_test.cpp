/*
 * Checks the timing and message plumbing around an application: periodic timers, event listeners,
 * appearance and frame sources, and tasks. Time is passed in or moved by the harness, so no test
 * waits for a real clock. Subscriptions are worked out from the state, which means that a message
 * changing the state can also start or stop a source. Tasks go the other way: they are returned by
 * boot or update, and their results come back as messages.
 */
#include "support/probe.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

using namespace darv::ui;
using namespace darv::ui::testing;
using namespace std::chrono_literals;

TEST(TimerSet, FirstTickOnePeriodAfterStartAndPhaseKeptAcrossSync) {
    TimerSet timers;
    Instant t0{};
    // The numbers returned by take_due are positions in the list given to the latest sync, so here
    // 1 stands for the 530 ms timer.
    timers.sync({2s, 530ms}, t0);
    EXPECT_EQ(timers.next_deadline(), t0 + 530ms);
    EXPECT_TRUE(timers.take_due(t0 + 529ms).empty());
    EXPECT_EQ(timers.take_due(t0 + 530ms), std::vector<std::size_t>{1});
    // The 2 s timer stays, the blink stops, a 1 s timer starts now.
    timers.sync({1s, 2s}, t0 + 1500ms);
    // The 2 s timer is now at position 1 and still fires 2 s after its own start. Had sync
    // restarted it, it would be due at 3500 ms. The new 1 s timer counts from the sync: 1500 +
    // 1000 = 2500 ms.
    EXPECT_EQ(timers.take_due(t0 + 2s), std::vector<std::size_t>{1});
    EXPECT_EQ(timers.take_due(t0 + 2500ms), std::vector<std::size_t>{0});
    // A late wake-up ticks once and moves past now.
    EXPECT_EQ(timers.take_due(t0 + 10s).size(), 2u);
    // The 1 s timer had seven ticks outstanding by then, from 3500 to 9500 ms, yet it is returned
    // once. Missed ticks are not made up.
    EXPECT_GT(*timers.next_deadline(), t0 + 10s);
}

TEST(Subscription, TimersTickOnTheFakeClockAndListenersSeeCaptureStatus) {
    Program<AppState, Message> p =
        program_with([](const AppState&) { return Element(column(Probe("field"))); });
    // The old boot is copied out first because the new one calls it. Assigning a lambda that used
    // p.boot itself would make it call itself.
    auto boot = p.boot;
    p.boot = [boot] {
        auto [s, t] = boot();
        s.timers = {250ms, 1s};
        s.listen = true;
        return std::pair(std::move(s), t);
    };
    std::vector<Status> statuses;
    auto sub = p.subscription;
    // The vector is captured by reference, so it must outlive the harness. It is declared first
    // and thus destroyed last.
    p.subscription = [sub, &statuses](const AppState& s) {
        return Subscription<Message>::batch(
            {sub(s), Subscription<Message>::events([&statuses](const Event& e, Status st,
                                                               WindowId) -> std::optional<Message> {
                 if (std::holds_alternative<KeyPressed>(e))
                     statuses.push_back(st);
                 // Returning nothing lets the listener watch events without sending a message, so
                 // the message counts below are not disturbed.
                 return std::nullopt;
             })});
    };
    Harness<AppState, Message> h({200, 100}, p, options());
    h.advance(1100ms);
    int quarter = 0, second = 0;
    for (const Message& m : h.messages())
        if (auto* t = std::get_if<Ticked>(&m))
            (t->period_ms == 250 ? quarter : second)++;
    // In 1100 ms the short timer is due at 250, 500, 750 and 1000, and the long one at 1000. The
    // clock has to stop at each deadline on the way, since one late look would give a single tick.
    EXPECT_EQ(quarter, 4);
    EXPECT_EQ(second, 1);

    h.type("a"); // nothing focused: not captured
    h.click({5, 5});
    h.type("b"); // the field takes it
    EXPECT_EQ(statuses, (std::vector<Status>{Status::Ignored, Status::Captured}));
    std::size_t keys = 0;
    for (const Message& m : h.messages())
        keys += std::holds_alternative<KeyMessage>(m);
    EXPECT_EQ(keys, 2u); // the listener sees captured keys too
}

TEST(Tasks, BatchKeepsOrderAndMapsMessages) {
    using T = Task<int>;
    T t = T::batch({T::none(), T::focus("a"), T::done(7), T::write_clipboard("x"),
                    T::batch({T::scroll_to("pages", {std::nullopt, 10.0f}), T::none()})});
    auto leaves = t.leaves();
    // Empty tasks vanish and the nested batch is spread out in place, leaving focus, the done
    // value, the clipboard write and the scroll.
    ASSERT_EQ(leaves.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<T::Widget>(*leaves[0]));
    EXPECT_TRUE(std::holds_alternative<T::Done>(*leaves[1]));
    EXPECT_EQ(t.widget_operations().back(),
              WidgetOperation::scroll_to("pages", {std::nullopt, 10.0f}));
    Task<std::string> s = t.map<std::string>([](int v) { return std::to_string(v * 2); });
    // Mapping keeps the order, so the done leaf is still second, and its 7 becomes 7 * 2 = 14 as
    // text.
    EXPECT_EQ(std::get<Task<std::string>::Done>(*s.leaves()[1]).message, "14");
    EXPECT_TRUE(T::batch({T::none(), T::none()}).is_none());
}

TEST(Tasks, PerformRunsOnTheExecutorAndYieldsOneMessage) {
    Program<AppState, Message> p = program_with([](const AppState&) { return Element(space()); });
    p.update = [](AppState& s, Message m) {
        if (auto* t = std::get_if<Ticked>(&m))
            s.presses = t->period_ms;
        return Task<Message>::none();
    };
    // This boot replaces the earlier one without calling it, so it has to set the view on the
    // state itself.
    p.boot = [] {
        AppState s;
        s.view = [](const AppState&) { return Element(space()); };
        int copy = 41;
        return std::pair(std::move(s),
                         Task<Message>::perform([copy] { return copy + 1; },
                                                [](int v) { return Message(Ticked{v}); }));
    };
    Harness<AppState, Message> h({10, 10}, p, options());
    EXPECT_EQ(h.pending_jobs(), 1u);
    // The job is queued but has not run, so the state is still untouched until run_jobs.
    EXPECT_EQ(h.state().presses, 0);
    h.run_jobs();
    EXPECT_EQ(h.state().presses, 42);
    EXPECT_EQ(h.messages().size(), 1u);
}

TEST(Subscription, AppearanceChangesArriveOnceEachAndFramesTickPerDrawnFrame) {
    struct S {
        std::vector<Appearance> seen;
        int frames = 0;
    };
    using M = std::variant<Appearance, Instant>;
    Program<S, M> p;
    p.boot = [] { return std::pair(S{}, Task<M>::none()); };
    p.update = [](S& s, M m) {
        if (auto* a = std::get_if<Appearance>(&m))
            s.seen.push_back(*a);
        else
            ++s.frames;
        return Task<M>::none();
    };
    p.view = [](const S&) { return Element(space()); };
    p.subscription = [](const S& s) {
        std::vector<Subscription<M>> list{
            Subscription<M>::appearance_changes([](Appearance a) { return M(a); })};
        // The frame source is asked for while fewer than three frames are counted. The third
        // frame's message raises the count to 3, the next evaluation leaves the source out, and
        // the remaining renders send nothing.
        if (s.frames < 3)
            list.push_back(Subscription<M>::frames([](Instant t) { return M(t); }));
        return Subscription<M>::batch(std::move(list));
    };
    HarnessOptions o;
    o.fonts_dir = DARV_FONTS_DIR;
    Harness<S, M> h({10, 10}, p, o);
    h.set_appearance(Appearance::Dark);
    h.set_appearance(Appearance::Dark);
    h.set_appearance(Appearance::Light);
    // The second Dark is not a change, so three calls give two messages.
    EXPECT_EQ(h.state().seen, (std::vector<Appearance>{Appearance::Dark, Appearance::Light}));
    for (int i = 0; i < 5; ++i)
        h.render();
    EXPECT_EQ(h.state().frames, 3); // the source goes once the state stops asking for it
}
