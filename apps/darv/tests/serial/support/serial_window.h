#pragma once

// A serial's window driven as a writer drives it: the real update loop with the window-wide key
// listener, keys typed into whatever has focus, and the frame looked up after each step.

#include "program/subscription.h"
#include "window/support/window_harness.h"

#include <darv/ui/event.h>

#include <memory>
#include <string_view>

namespace darv::app::testing {

using window::testing::WindowHarness;

inline std::unique_ptr<WindowHarness> serial_window(App app, ui::Size size = {1360, 880}) {
    auto prepared = std::make_shared<App>(std::move(app));
    auto program = window::testing::window_program(prepared);
    program.subscription = [](const App& a) { return app_subscription(a); };
    auto h = std::make_unique<WindowHarness>(size, std::move(program),
                                             window::testing::window_options());
    h->render();
    return h;
}

inline ui::Modifiers modifiers(bool ctrl, bool alt = false, bool shift = false) {
    ui::Modifiers m;
    if (ctrl)
        m.bits |= ui::Modifiers::ctrl_bit;
    if (alt)
        m.bits |= ui::Modifiers::alt_bit;
    if (shift)
        m.bits |= ui::Modifiers::shift_bit;
    return m;
}

// A shortcut: the character with its modifiers, then every modifier let go again.
inline void chord(WindowHarness& h, std::string character, ui::Modifiers held) {
    h.key(ui::Key::character(character), held, character);
    h.event(ui::ModifiersChanged{ui::Modifiers{}});
    h.render();
}

// Ctrl+K, the words typed into the bar, Enter.
inline void run_from_bar(WindowHarness& h, std::string_view words) {
    chord(h, "k", modifiers(true));
    h.type(words);
    h.render();
    h.key(ui::Key::named(ui::NamedKey::Enter), ui::Modifiers{}, std::string("\r"));
    h.render();
}

} // namespace darv::app::testing
