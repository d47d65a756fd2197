// What the update cycle keeps and when it draws: a running program keeps no log of its messages
// and tasks (a task may hold a copy of a whole document), the harness keeps one for its tests,
// and a key draws one frame, not one for its press and another for its release; jobs run by the
// test or on threads of their own.

#include "support/test_app.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

using namespace darv::ui;
using namespace darv::ui::testing;

namespace {

// A program whose every press returns a job holding a large payload, as an autosave holds the
// script; `payloads` sees each one, so a test can tell whether anything still owns it.
struct Payloads {
    std::vector<std::weak_ptr<const std::string>> seen;
};

Program<AppState, Message> saving_program(std::shared_ptr<Payloads> payloads) {
    Program<AppState, Message> p = program_with([](const AppState&) {
        return Element(button(text("save")).on_press(Message(Pressed{"save"})).width(200));
    });
    p.update = [payloads](AppState& s, Message m) {
        if (!std::holds_alternative<Pressed>(m) || std::get<Pressed>(m).what != "save")
            return Task<Message>::none();
        ++s.presses;
        auto copy = std::make_shared<const std::string>(1 << 20, 's');
        payloads->seen.push_back(copy);
        return Task<Message>::perform([copy] { return copy->size(); },
                                      [](std::size_t) { return Message(Pressed{"saved"}); });
    };
    return p;
}

HarnessOptions with_recording(Recording recording) {
    HarnessOptions o = options();
    o.recording = recording;
    return o;
}

} // namespace

TEST(Driver, KeepsNoMessageOrTaskUnlessRecording) {
    for (Recording recording : {Recording::Off, Recording::On}) {
        SCOPED_TRACE(recording == Recording::On ? "recording" : "not recording");
        auto payloads = std::make_shared<Payloads>();
        Harness<AppState, Message> h({300, 100}, saving_program(payloads),
                                     with_recording(recording));
        for (int i = 0; i < 5; ++i) {
            h.click({20, 10});
            h.run_jobs();
        }
        EXPECT_EQ(h.state().presses, 5);
        ASSERT_EQ(payloads->seen.size(), 5u);
        std::size_t alive = 0;
        for (const auto& payload : payloads->seen)
            alive += payload.expired() ? 0 : 1;
        if (recording == Recording::Off) {
            EXPECT_EQ(alive, 0u) << "a finished job's copy is freed";
            EXPECT_TRUE(h.messages().empty());
            EXPECT_TRUE(h.tasks().empty());
        } else {
            EXPECT_EQ(alive, 5u) << "the log holds every task it recorded";
            EXPECT_EQ(h.messages().size(), 10u) << "five presses and five answers";
            EXPECT_EQ(h.tasks().size(), 11u) << "boot and every update";
            h.clear_log();
            EXPECT_TRUE(h.messages().empty());
            for (const auto& payload : payloads->seen)
                EXPECT_TRUE(payload.expired()) << "clearing the log lets the copies go";
        }
    }
}

TEST(Frames, AKeyDrawsOnItsPressAndNotAgainOnItsRelease) {
    Harness<AppState, Message> h({300, 100}, program_with([](const AppState&) {
                                     return Element(text("page"));
                                 }),
                                 options());
    h.state().listen = true;
    h.send(Message(Pressed{"listen"})); // an update, so the new subscription is taken
    h.render();
    h.event(KeyPressed{Key::character("a"), "a", {}, std::nullopt, false});
    EXPECT_TRUE(h.needs_redraw()) << "the press was handled by an update";
    h.render();
    h.event(KeyReleased{Key::character("a"), {}, std::nullopt});
    EXPECT_FALSE(h.needs_redraw()) << "the release changed nothing";
    EXPECT_EQ(h.messages().size(), 2u);
}

// Work held back from a frame arrives after it: never before the first frame is drawn, then
// one message after each frame (each one handled draws the next), and none once the program
// stops asking.
TEST(Frames, AfterFrameMessagesComeOnlyOnceAFrameIsDrawn) {
    Program<AppState, Message> p = program_with([](const AppState&) {
        return Element(text("page"));
    });
    p.subscription = [](const AppState& s) {
        if (s.presses >= 3)
            return Subscription<Message>::none();
        return Subscription<Message>::after_frames(
            [](Instant) { return Message(Pressed{"after frame"}); });
    };
    Harness<AppState, Message> h({300, 100}, std::move(p), options());
    h.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(h.state().presses, 0) << "no frame was drawn yet";
    h.render();
    EXPECT_EQ(h.state().presses, 0) << "the frame's own drawing sends nothing";
    EXPECT_FALSE(h.needs_redraw());
    // The first message's frame is drawn on the way, the second's is still to come.
    h.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(h.state().presses, 2);
    EXPECT_TRUE(h.needs_redraw());
    h.render();
    h.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(h.state().presses, 3);
    h.render();
    h.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(h.state().presses, 3) << "the program stopped asking";
    EXPECT_FALSE(h.needs_redraw());
}

// An update the program says left its view as it was builds no view, lays nothing out and draws
// no frame; what the program listens for is still asked again, so a tick can end its own timer.
// Any other update, or a kept one after it in the same batch, builds the view as before.
TEST(Driver, AnUpdateThatKeepsTheViewBuildsNoViewAndDrawsNoFrame) {
    auto views = std::make_shared<int>(0);
    auto ticks = std::make_shared<int>(0);
    Program<AppState, Message> p = program_with([views](const AppState& s) {
        ++*views;
        return Element(text("presses " + std::to_string(s.presses)));
    });
    p.update = [ticks](AppState& s, Message m) {
        if (std::holds_alternative<Pressed>(m))
            ++s.presses;
        if (std::holds_alternative<Ticked>(m) && ++*ticks >= 2)
            s.timers.clear();
        return Task<Message>::none();
    };
    p.view_kept = [](const AppState& s) { return s.presses < 100; };
    p.subscription = [](const AppState& s) {
        std::vector<Subscription<Message>> list;
        for (Duration period : s.timers)
            list.push_back(Subscription<Message>::every(
                period, [](Instant) { return Message(Ticked{100}); }));
        return Subscription<Message>::batch(std::move(list));
    };
    Harness<AppState, Message> h({300, 100}, std::move(p), options());
    h.state().timers = {std::chrono::milliseconds(100)};
    h.send(Pressed{"start"}); // kept: the view still shows no press, the timer starts
    h.render();
    const int built = *views;
    const Screenshot before = h.render();
    h.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(*ticks, 1) << "the kept update's timer did not start";
    EXPECT_EQ(*views, built) << "a kept tick built the view";
    EXPECT_FALSE(h.needs_redraw());
    h.advance(std::chrono::milliseconds(100)); // this tick ends the timer
    h.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(*ticks, 2) << "the timer a kept tick ended ticked on";
    EXPECT_EQ(*views, built);
    EXPECT_TRUE(h.render().rgba == before.rgba);
    h.state().presses = 100; // from here on nothing is kept
    h.send(Pressed{"third"});
    EXPECT_GT(*views, built);
    EXPECT_TRUE(h.needs_redraw());
    EXPECT_FALSE(h.render().rgba == before.rgba);
}

// The window presents a frame only when its pixels differ from the frame on screen: a key's
// release, a background job or a timer whose messages change nothing visible draw no frame a
// writer could see, and a key that changes the view presents exactly once.
TEST(Frames, OnlyAFrameThatChangesIsPresented) {
    Program<AppState, Message> p = program_with([](const AppState& s) {
        return Element(text("keys " + std::to_string(s.presses)));
    });
    p.update = [](AppState& s, Message m) {
        if (std::holds_alternative<KeyMessage>(m))
            ++s.presses;
        if (auto* pressed = std::get_if<Pressed>(&m); pressed && pressed->what == "save")
            return Task<Message>::perform([] { return 1; },
                                          [](int) { return Message(Pressed{"saved"}); });
        return Task<Message>::none();
    };
    // Every event makes a message, the release too, as the application's key listener does.
    p.subscription = [](const AppState&) {
        return Subscription<Message>::batch(
            {Subscription<Message>::every(std::chrono::milliseconds(500),
                                          [](Instant) { return Message(Ticked{500}); }),
             Subscription<Message>::events(
                 [](const Event& e, Status, WindowId) -> std::optional<Message> {
                     if (auto* k = std::get_if<KeyPressed>(&e))
                         return Message(KeyMessage{*k});
                     if (std::holds_alternative<KeyReleased>(e))
                         return Message(Ticked{0});
                     return std::nullopt;
                 })});
    };
    Harness<AppState, Message> h({300, 100}, std::move(p), options());
    EXPECT_TRUE(h.draw_if_needed()) << "the first frame";
    ASSERT_EQ(h.presents(), 1u);

    h.event(KeyPressed{Key::character("a"), "a", {}, std::nullopt, false});
    EXPECT_TRUE(h.draw_if_needed()) << "the press changed the text";
    h.event(KeyReleased{Key::character("a"), {}, std::nullopt});
    EXPECT_FALSE(h.draw_if_needed()) << "the release's message changed nothing on screen";
    EXPECT_EQ(h.presents(), 2u);

    h.send(Message(Pressed{"save"}));
    h.draw_if_needed();
    ASSERT_EQ(h.pending_jobs(), 1u);
    h.run_jobs();
    EXPECT_FALSE(h.draw_if_needed()) << "the finished job changed nothing on screen";
    EXPECT_EQ(h.presents(), 2u);

    const std::size_t handled = h.messages().size();
    h.advance(std::chrono::seconds(2));
    EXPECT_GE(h.messages().size(), handled + 4) << "the timer ran";
    EXPECT_EQ(h.presents(), 2u) << "a timer that changes nothing presents nothing";

    h.type("bc");
    EXPECT_TRUE(h.draw_if_needed());
    EXPECT_EQ(h.presents(), 3u) << "two keys handled before one frame present once";
    EXPECT_EQ(h.state().presses, 3);
}

// Jobs on the executor's threads: a job still running when keys come lets them be handled, its
// message comes back at the first event after it finished, and `run_jobs` waits for it.
TEST(Driver, JobsOnThreadsComeBackBetweenTheEventsThatFollow) {
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> open = gate->get_future().share();
    auto order = std::make_shared<std::vector<std::string>>();
    Program<AppState, Message> p = program_with([](const AppState&) { return Element(text("x")); });
    p.update = [open, order](AppState& s, Message m) {
        if (auto* k = std::get_if<KeyMessage>(&m)) {
            order->push_back("key " + *k->key.text);
            return Task<Message>::none();
        }
        if (!std::holds_alternative<Pressed>(m))
            return Task<Message>::none();
        const std::string what = std::get<Pressed>(m).what;
        order->push_back(what);
        if (what != "save")
            return Task<Message>::none();
        ++s.presses;
        return Task<Message>::perform([open] { open.wait(); return 0; },
                                      [](int) { return Message(Pressed{"saved"}); });
    };
    p.boot = [] {
        AppState s;
        s.view = [](const AppState&) { return Element(text("x")); };
        s.listen = true;
        return std::pair(std::move(s), Task<Message>::none());
    };
    HarnessOptions o = options();
    o.jobs = JobMode::OnThreads;
    Harness<AppState, Message> h({300, 100}, std::move(p), o);

    h.send(Message(Pressed{"save"}));
    ASSERT_EQ(h.pending_jobs(), 1u);
    h.type("ab"); // handled while the job waits
    EXPECT_EQ(h.pending_jobs(), 1u);
    gate->set_value();
    h.run_jobs();
    EXPECT_EQ(h.pending_jobs(), 0u);
    EXPECT_EQ(*order, (std::vector<std::string>{"save", "key a", "key b", "saved"}));

    // A job that has finished comes back with the next event, before the test waits for it.
    h.send(Message(Pressed{"save"}));
    for (int i = 0; i < 200 && h.pending_jobs() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        h.advance(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(h.pending_jobs(), 0u);
    EXPECT_EQ(order->back(), "saved");
}
