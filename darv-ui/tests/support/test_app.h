/*
 * Turns a view function into a whole Program for a Harness. Boot stores the function in a fresh
 * AppState, and each view call runs it on that same state. Messages go through update, where a
 * Pressed raises the counter and the other kinds change nothing. Timers and key listening follow
 * from fields of the state.
 */
#pragma once

// A small program for exercising the toolkit in tests: a counter with a button, a scrollable
// list and a layer stack whose layers come and go.

#include <darv/ui/harness.h>
#include <darv/ui/ui.h>

#include <string>
#include <variant>
#include <vector>

namespace darv::ui::testing {

struct Pressed {
    std::string what;
    bool operator==(const Pressed&) const = default;
};
struct Scrolled {
    Viewport viewport;
    bool operator==(const Scrolled&) const = default;
};
struct Ticked {
    int period_ms = 0;
    bool operator==(const Ticked&) const = default;
};
struct KeyMessage {
    KeyPressed key;
    bool operator==(const KeyMessage&) const = default;
};
using Message = std::variant<Pressed, Scrolled, Ticked, KeyMessage>;

// The state the view is built from; `view` builds whatever the test sets.
struct AppState {
    // Must hold a function before the program's view runs: calling an empty std::function throws.
    std::function<Element(const AppState&)> view;
    std::vector<Duration> timers;
    bool listen = false;
    int presses = 0;
};

inline Program<AppState, Message> program_with(std::function<Element(const AppState&)> view) {
    Program<AppState, Message> p;
    p.boot = [view] {
        AppState s;
        // Copied rather than moved, so the captured function is still there if boot runs again.
        s.view = view;
        return std::pair(std::move(s), Task<Message>::none());
    };
    p.update = [](AppState& s, Message m) {
        if (std::holds_alternative<Pressed>(m))
            ++s.presses;
        return Task<Message>::none();
    };
    p.view = [](const AppState& s) { return s.view(s); };
    p.subscription = [](const AppState& s) {
        std::vector<Subscription<Message>> list;
        // Each timer puts its own period in its message, so ticks of several timers can be told
        // apart: one of 250 ms sends Ticked{250}. Fractions of a millisecond are cut off.
        for (Duration d : s.timers)
            list.push_back(Subscription<Message>::every(d, [d](Instant) {
                return Message(
                    Ticked{int(std::chrono::duration_cast<std::chrono::milliseconds>(d).count())});
            }));
        if (s.listen)
            list.push_back(Subscription<Message>::events(
                [](const Event& e, Status, WindowId) -> std::optional<Message> {
                    // Other events yield no message. The status argument is not looked at, so
                    // capture by a widget makes no difference here.
                    if (auto* k = std::get_if<KeyPressed>(&e))
                        return Message(KeyMessage{*k});
                    return std::nullopt;
                }));
        return Subscription<Message>::batch(std::move(list));
    };
    return p;
}

inline HarnessOptions options() {
    HarnessOptions o;
    o.fonts_dir = DARV_FONTS_DIR;
    return o;
}

} // namespace darv::ui::testing
