#pragma once

// The whole window of a prepared App in the offscreen harness, run the way the program runs it:
// App::update for every message, the window's view, the program's theme.

#include "app/message.h"
#include "app/state.h"
#include "program/subscription.h"
#include "program/title.h"
#include "program/view.h"
#include "kit/palette.h"

#include <darv/ui/harness.h>

#include <functional>
#include <memory>

namespace darv::app::window::testing {

inline ui::Program<App, Message> window_program(std::shared_ptr<App> prepared,
                                                std::function<ui::Element(const App&)> view = app_view) {
    ui::Program<App, Message> p;
    p.boot = [prepared] { return std::pair{std::move(*prepared), Task::none()}; };
    p.update = [](App& a, Message m) { return a.update(std::move(m)); };
    p.view = [view](const App& a) { return view(a); };
    p.theme = [](const App& a) { return theme_for(a.prefs.appearance, a.prefs.system_light); };
    return p;
}

inline ui::HarnessOptions window_options() {
    ui::HarnessOptions o;
    o.fonts_dir = DARV_FONTS_DIR;
    return o;
}

using WindowHarness = ui::Harness<App, Message>;

// The window as the program runs it, subscription included: key presses reach the window-wide
// listener as well as the focused widget, and timers and frames tick on the harness's clock.
inline std::unique_ptr<WindowHarness> live_window_harness(App app, ui::Size size) {
    auto prepared = std::make_shared<App>(std::move(app));
    ui::Program<App, Message> p = window_program(prepared);
    p.subscription = [](const App& a) { return app_subscription(a); };
    p.title = [](const App& a) { return window_title(a); };
    p.view_kept = [](const App& a) { return a.view_kept; };
    auto h = std::make_unique<WindowHarness>(size, std::move(p), window_options());
    h->render();
    return h;
}

inline std::unique_ptr<WindowHarness> window_harness(App app, ui::Size size,
                                                     std::function<ui::Element(const App&)> view = app_view) {
    auto prepared = std::make_shared<App>(std::move(app));
    auto h = std::make_unique<WindowHarness>(size, window_program(prepared, std::move(view)), window_options());
    h->render();
    return h;
}

// The centre of a node's bounds.
inline ui::Point centre_of(const ui::DumpNode& node) {
    return {node.bounds.x + node.bounds.width / 2, node.bounds.y + node.bounds.height / 2};
}

} // namespace darv::app::window::testing
