// The whole window's frame: toolbar, pages and notice layer with the rail hidden, after one typed
// character (key, update, view, layout, draw), and the same with the command bar open filtering
// a script of 200 scenes as the writer types into it.

#include "app/message.h"
#include "app/state.h"
#include "program/subscription.h"
#include "program/view.h"
#include "kit/palette.h"
#include "pages/app_pages.h"

#include <darv/layout/fonts.h>
#include <darv/ui/harness.h>

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace darv;
using app::App;
using app::Message;

// The static is built on the first call and copied out on later ones, so the fonts are set up once
// however many apps are prepared.
layout::FontContext fonts() {
    static const layout::FontContext f = layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR));
    return f;
}

// Each scene adds a heading and then an action, so n scenes make 2n blocks: 12 give 24, with
// headings at even indexes and actions at odd ones. The number in the heading keeps the headings
// distinct.
core::Script scenes(std::size_t n) {
    core::Script script;
    for (std::size_t i = 0; i < n; ++i) {
        script.blocks.push_back(core::make_block(core::BlockKind::SceneHeading,
                                                 "INT. TEA STALL " + std::to_string(i + 1) + " - DAY"));
        script.blocks.push_back(core::make_block(core::BlockKind::Action,
                                                 "Zara counts the cups she has left for the morning rush."));
    }
    return script;
}

std::unique_ptr<App> prepared_app(std::size_t scene_count) {
    auto app = std::make_unique<App>(layout::Typesetter(fonts(), layout::default_font_settings()));
    app->editor = editor::Editor(scenes(scene_count));
    app->prefs.prefs_path.reset();
    app->prefs.appearance = app::Appearance::Light;
    app->main.rail_visible = false;
    // The width equals that of the harness window in both benchmarks, and the height is 44 less
    // than its 880. A change to the window size needs a matching change here.
    app->pages.viewport_width = 1360;
    app->pages.viewport_height = 836;
    // Comes after the script and the viewport are set, so that the pages are built from them.
    app::pages::repaginate(*app);
    app->editor.set_caret(1, 10, editor::SelectMode::Move);
    return app;
}

ui::Program<App, Message> window_program(std::shared_ptr<std::unique_ptr<App>> prepared) {
    ui::Program<App, Message> p;
    // Boot moves the App out of the shared holder, so one prepared App serves one start and each
    // benchmark makes its own. The shared_ptr keeps the lambda copyable, which capturing the
    // unique_ptr itself would not.
    p.boot = [prepared] { return std::pair{std::move(**prepared), app::Task::none()}; };
    p.update = [](App& a, Message m) { return a.update(std::move(m)); };
    p.view = [](const App& a) { return app::app_view(a); };
    p.subscription = [](const App&) { return ui::Subscription<Message>::events(&app::app_event_listener); };
    p.theme = [](const App& a) { return app::theme_for(a.prefs.appearance, a.prefs.system_light); };
    return p;
}

ui::HarnessOptions harness_options() {
    ui::HarnessOptions o;
    // Frames are painted by parts as the window paints them, without the tests' check.
    o.paint_check = ui::PaintCheck::Off;
    o.fonts_dir = DARV_FONTS_DIR;
    return o;
}

void BM_WindowFrameAfterKeystroke(benchmark::State& state) {
    auto prepared = std::make_shared<std::unique_ptr<App>>(prepared_app(12));
    ui::Harness<App, Message> h({1360, 880}, window_program(prepared), harness_options());
    // The first frame is drawn before the loop, so its cost stays out of the timings.
    h.render();
    for (auto _ : state) {
        // The letters are never removed, so the text grows by one x with each iteration.
        h.key(ui::Key::character("x"), {}, std::string("x"));
        const ui::Screenshot& frame = h.render_frame();
        benchmark::DoNotOptimize(frame.rgba.data());
    }
}
BENCHMARK(BM_WindowFrameAfterKeystroke)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WindowFrameFilteringCommandBar(benchmark::State& state) {
    auto prepared = std::make_shared<std::unique_ptr<App>>(prepared_app(200));
    ui::Harness<App, Message> h({1360, 880}, window_program(prepared), harness_options());
    // Sent before the loop, so that opening the bar is not timed.
    h.send(Message::ToggleCommandBar{});
    h.render();
    const std::string queries[] = {"t", "te", "tea", "tea 1", "tea 12"};
    std::size_t i = 0;
    for (auto _ : state) {
        // The index wraps after the fifth query: i = 4 sends "tea 12" and i = 5 sends "t" again.
        // Neighbouring iterations thus always send different queries, and one in five shortens the
        // query instead of extending it.
        h.send(Message::CommandQueryChanged{queries[i++ % 5]});
        const ui::Screenshot& frame = h.render_frame();
        benchmark::DoNotOptimize(frame.rgba.data());
    }
}
BENCHMARK(BM_WindowFrameFilteringCommandBar)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
DARV_BENCHMARK_MAIN();
