/*
 * Wraps one App in a ui::Program and hands that program to an offscreen harness. The App sits
 * behind a shared_ptr, so boot gives the state the same App rather than a copy. Messages enter
 * through update, and what they change in the App is what the next view draws.
 */
#include "pane/support/pane_harness.h"

#include "program/subscription.h"
#include "kit/palette.h"
#include "pane/editor_pane.h"

namespace darv::app::testing {

std::unique_ptr<PaneHarness> pane_harness(App app, ui::Size size, bool apply,
                                          std::function<ui::Element(const App&)> view) {
    auto prepared = std::make_shared<App>(std::move(app));
    ui::Program<PaneState, Message> p;
    p.boot = [prepared, apply, view] {
        PaneState s;
        s.app = prepared;
        s.apply = apply;
        s.view = view;
        return std::pair{std::move(s), Task::none()};
    };
    p.update = [](PaneState& s, Message m) {
        if (m.get_if<Message::PagesScrolled>())
            return Task::none();
        // Copied before the move below, which may leave m without its contents.
        s.sent.push_back(m);
        if (s.apply)
            return s.app->update(std::move(m));
        return Task::none();
    };
    p.view = [](const PaneState& s) {
        return s.view ? s.view(*s.app) : pane::editor_pane(*s.app);
    };
    p.subscription = [](const PaneState&) {
        return ui::Subscription<Message>::events(&app_event_listener);
    };
    p.theme = [](const PaneState& s) {
        // Must run before app_theme(), which takes no argument and so cannot see s.dark.
        set_palette_index(s.dark ? PaletteIndex::Dark : PaletteIndex::Light);
        return app_theme();
    };
    ui::HarnessOptions o;
    o.fonts_dir = DARV_FONTS_DIR;
    return std::make_unique<PaneHarness>(size, std::move(p), std::move(o));
}

} // namespace darv::app::testing
