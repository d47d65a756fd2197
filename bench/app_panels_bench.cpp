// The writing panels' frames: the report rebuilt (view, layout, draw) for a 200-scene script
// with 30 speakers, as it is every second while a sprint runs; the rail's scene list scrolled
// through 500 scenes; a key typed into a 200-scene script with the rail beside the pages, on its
// Scenes and its Characters tab; and the index-card board with 200 cards under a moving pointer.

#include "app/message.h"
#include "app/state.h"
#include "program/view.h"
#include "input/messages.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "pages/app_pages.h"
#include "panels/board.h"
#include "panels/report.h"
#include "panels/side_rail.h"

#include <darv/layout/fonts.h>
#include <darv/ui/harness.h>

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace darv;
using app::App;
using app::Message;

core::Block block(core::BlockKind kind, std::string text) {
    core::Block b;
    b.kind = kind;
    b.text = std::move(text);
    return b;
}

// `scenes` scenes at 20 places, each with two speeches by two of `speakers` characters.
core::Script script_of(std::size_t scenes, std::size_t speakers) {
    core::Script script;
    for (std::size_t i = 0; i < scenes; ++i) {
        script.blocks.push_back(block(core::BlockKind::SceneHeading,
                                      (i % 3 ? "INT. " : "EXT. ") + std::string("PLACE ") +
                                          std::to_string(i % 20) + (i % 2 ? " - DAY" : " - NIGHT")));
        script.blocks.push_back(block(core::BlockKind::Action,
                                      "The room waits while the kettle sings and the street wakes."));
        for (std::size_t k = 0; k < 2; ++k) {
            script.blocks.push_back(
                block(core::BlockKind::Character, "SPEAKER " + std::to_string((i + k * 7) % speakers)));
            script.blocks.push_back(
                block(core::BlockKind::Dialogue, "One more tea, and then we open the shutters."));
        }
        if (i % 10 == 0)
            script.blocks[script.blocks.size() - 6].note = "Keep this scene short.";
    }
    return script;
}

std::shared_ptr<App> app_with(core::Script script) {
    static const layout::FontContext fonts =
        layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR));
    auto app = std::make_shared<App>(layout::Typesetter(fonts, layout::default_font_settings()));
    app->editor = editor::Editor(std::move(script));
    app->prefs.prefs_path.reset();
    app->pages.viewport_width = 1200;
    app->pages.viewport_height = 800;
    app->pages.page_renderer.set_worker_threads(0);
    app::pages::repaginate(*app);
    return app;
}

enum class Screen { Report, Rail, Board, Window };

ui::Program<App, Message> program(std::shared_ptr<App> prepared, Screen screen) {
    ui::Program<App, Message> p;
    p.boot = [prepared] { return std::pair{std::move(*prepared), app::Task::none()}; };
    p.update = [](App& a, Message m) { return a.update(std::move(m)); };
    p.view = [screen](const App& a) -> ui::Element {
        switch (screen) {
        case Screen::Report: return app::panels::report_page(a);
        case Screen::Rail:
            return ui::row(ui::container(app::panels::side_rail(a))
                               .width(288.0f)
                               .height(ui::Length::fill())
                               .style(app::style_window),
                           ui::horizontal_space());
        case Screen::Board: return app::panels::board_view(a);
        case Screen::Window: return app::app_view(a);
        }
        return ui::space();
    };
    p.theme = [screen](const App& a) {
        return screen == Screen::Window ? app::theme_for(a.prefs.appearance, a.prefs.system_light)
                                        : app::app_theme();
    };
    return p;
}

ui::HarnessOptions options() {
    ui::HarnessOptions o;
    // Frames are painted by parts as the window paints them, without the tests' check.
    o.paint_check = ui::PaintCheck::Off;
    o.fonts_dir = DARV_FONTS_DIR;
    return o;
}

// A sprint tick (which rebuilds the view) and the frame drawn from it.
void BM_ReportRebuild(benchmark::State& state) {
    app::set_palette_index(app::PaletteIndex::Light);
    auto app = app_with(script_of(200, 30));
    app->main.report_open = true;
    ui::Harness<App, Message> h({1360, 880}, program(app, Screen::Report), options());
    h.send(Message::StartSprint{25});
    h.render_frame();
    for (auto _ : state) {
        h.send(Message::SprintTick{});
        const ui::Screenshot& frame = h.render_frame();
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    state.counters["scenes"] = 200;
}
BENCHMARK(BM_ReportRebuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One wheel step down the scene list, and the frame.
void BM_RailScrollFrame(benchmark::State& state) {
    app::set_palette_index(app::PaletteIndex::Light);
    auto app = app_with(script_of(500, 30));
    ui::Harness<App, Message> h({1360, 880}, program(app, Screen::Rail), options());
    h.render_frame();
    h.move_cursor({140, 400});
    int step = 0;
    for (auto _ : state) {
        const float lines = (step++ / 200) % 2 == 0 ? -3.0f : 3.0f;
        h.scroll(ui::ScrollDelta{ui::ScrollDelta::Unit::Lines, 0, lines});
        const ui::Screenshot& frame = h.render_frame();
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    state.counters["scroll_y"] = h.state().main.rail_scroll_y;
}
BENCHMARK(BM_RailScrollFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One key typed into the pages and the frame drawn from it, with the rail on the tab of the
// first argument (0 Scenes, 1 Characters); the second argument shows the whole window (1) or
// the rail alone (0). The keys alternate a letter and Backspace, so the script stays the same
// size. The caret sits in the second scene, on screen, so that scene is the rail's current one.
void BM_RailKeyFrame(benchmark::State& state) {
    app::set_palette_index(app::PaletteIndex::Light);
    auto app = app_with(script_of(200, 30));
    app->prefs.appearance = app::Appearance::Light;
    app->main.rail_visible = true;
    app->main.rail_tab = state.range(0) == 0 ? app::RailTab::Scenes : app::RailTab::Characters;
    app->editor.set_caret(7, app->editor.script().blocks[7].text.size(), editor::SelectMode::Move);
    const Screen screen = state.range(1) == 1 ? Screen::Window : Screen::Rail;
    ui::Harness<App, Message> h({1360, 880}, program(app, screen), options());
    h.render_frame();
    const auto key = [&](ui::Key k, std::optional<std::string> text) {
        h.send(Message(app::input::EditorKey{std::move(k), std::move(text), {}, false}));
    };
    bool letter = true;
    // The main thread's CPU time of each key, for its median and 90th percentile.
    std::vector<double> per_key;
    for (auto _ : state) {
        const double start = thread_cpu_ms();
        if (letter)
            key(ui::Key::character("a"), "a");
        else
            key(ui::Key::named(ui::NamedKey::Backspace), std::nullopt);
        letter = !letter;
        const ui::Screenshot& frame = h.render_frame();
        benchmark::DoNotOptimize(frame.rgba.data());
        per_key.push_back(thread_cpu_ms() - start);
    }
    std::sort(per_key.begin(), per_key.end());
    if (!per_key.empty()) {
        state.counters["cpu_p50_ms"] = per_key[per_key.size() / 2];
        state.counters["cpu_p90_ms"] = per_key[per_key.size() * 9 / 10];
    }
    state.counters["scenes"] = 200;
}
BENCHMARK(BM_RailKeyFrame)
    ->ArgNames({"tab", "window"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The pointer moving from card to card (a hover change each time), and the frame.
void BM_BoardFrame(benchmark::State& state) {
    app::set_palette_index(app::PaletteIndex::Light);
    auto app = app_with(script_of(200, 30));
    app->main.main_mode = app::BoardMode::Board;
    ui::Harness<App, Message> h({1360, 880}, program(app, Screen::Board), options());
    h.render_frame();
    std::uint64_t card = 0;
    for (auto _ : state) {
        h.send(Message::HoverCard{card++ % 12});
        const ui::Screenshot& frame = h.render_frame();
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    state.counters["cards"] = 200;
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

DARV_BENCHMARK_MAIN();
