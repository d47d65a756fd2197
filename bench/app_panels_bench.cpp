// The writing panels' frames: the report rebuilt (view, layout, draw) for a 200-scene script
// with 30 speakers, as it is every second while a sprint runs; the rail's scene list scrolled
// through 500 scenes; and the index-card board with 200 cards under a moving pointer.

#include "app/message.h"
#include "app/state.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "pages/app_pages.h"
#include "panels/board.h"
#include "panels/report.h"
#include "panels/side_rail.h"

#include <darv/layout/fonts.h>
#include <darv/ui/harness.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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

enum class Screen { Report, Rail, Board };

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
        }
        return ui::space();
    };
    p.theme = [](const App&) { return app::app_theme(); };
    return p;
}

ui::HarnessOptions options() {
    ui::HarnessOptions o;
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

BENCHMARK_MAIN();
