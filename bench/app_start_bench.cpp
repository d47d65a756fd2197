// Cold start to the first frame with the welcome script: the interface fonts (with the Urdu
// face's metrics rewritten), the window icon, boot (typesetter, sample, preferences, the welcome
// script's pagination) and the first frame laid out and drawn offscreen. The real window adds
// the SDL window and renderer on top. Goal: under 300 ms. Each step is also timed on its own.

#include "program/boot.h"
#include "app/builtin_scripts.h"
#include "program/startup.h"
#include "app/state.h"
#include "program/title.h"
#include "program/view.h"
#include "support/fresh_home.h"

#include <darv/formats/fountain.h>
#include <darv/layout/fonts.h>
#include <darv/layout/pagination.h>
#include <darv/platform/environment.h>
#include <darv/ui/harness.h>

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>

using namespace darv;

namespace {

app::BootContext context_for(const bench::FreshHome& home, const platform::Environment& env) {
    app::BootContext c;
    c.environment = &env;
    c.arguments = {"darv"};
    c.folders = platform::UserFolders{home.root / "config", home.root / "data"};
    c.fonts_folder = DARV_FONTS_DIR;
    c.unix_now = 1'800'000'000;
    c.process_id = 1;
    c.available_parallelism = std::thread::hardware_concurrency();
    return c;
}

ui::Program<app::App, app::Message> program_for(app::BootContext context) {
    ui::Program<app::App, app::Message> p;
    p.boot = [context] { return app::boot_app(context); };
    p.update = [](app::App& s, app::Message m) { return s.update(std::move(m)); };
    p.view = [](const app::App& s) { return app::app_view(s); };
    p.title = [](const app::App& s) { return app::window_title(s); };
    p.theme = [](const app::App& s) { return app::app_theme(s); };
    return p;
}

void BM_ColdStartToFirstFrame(benchmark::State& state) {
    const platform::FakeEnvironment env;
    for (auto _ : state) {
        bench::FreshHome home{"darv-start-bench"};
        const std::filesystem::path fonts = app::fonts_dir(std::nullopt);
        ui::Settings settings = app::application_settings(fonts);
        auto icon = app::window_icon(fonts);
        ui::HarnessOptions options;
        // Frames are painted by parts as the window paints them, without the tests' check.
        options.paint_check = ui::PaintCheck::Off;
        options.fonts = std::move(settings.fonts);
        options.fonts_dir = fonts;
        ui::Harness<app::App, app::Message> harness({1360, 880},
                                                    program_for(context_for(home, env)), options);
        ui::Screenshot frame = harness.render();
        benchmark::DoNotOptimize(frame.rgba.data());
        benchmark::DoNotOptimize(icon);
    }
}
BENCHMARK(BM_ColdStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_InterfaceFonts(benchmark::State& state) {
    const auto fonts = app::fonts_dir(std::nullopt);
    for (auto _ : state)
        benchmark::DoNotOptimize(app::application_settings(fonts));
}
BENCHMARK(BM_InterfaceFonts)->Unit(benchmark::kMillisecond);

void BM_WindowIcon(benchmark::State& state) {
    const auto fonts = app::fonts_dir(std::nullopt);
    for (auto _ : state)
        benchmark::DoNotOptimize(app::window_icon(fonts));
}
BENCHMARK(BM_WindowIcon)->Unit(benchmark::kMillisecond);

void BM_BootWithWelcomeScript(benchmark::State& state) {
    const platform::FakeEnvironment env;
    for (auto _ : state) {
        bench::FreshHome home{"darv-start-bench"};
        auto booted = app::boot_app(context_for(home, env));
        benchmark::DoNotOptimize(booted.first.pages.paginated.pages.size());
    }
}
BENCHMARK(BM_BootWithWelcomeScript)->Unit(benchmark::kMillisecond)->Iterations(10);

// Boot's parts: the page fonts and typesetter, reading and laying out the welcome script, and
// drawing the first pages.
void BM_PageFontsAndTypesetter(benchmark::State& state) {
    for (auto _ : state) {
        layout::Typesetter typesetter(layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR)),
                                      layout::default_font_settings());
        benchmark::DoNotOptimize(typesetter.cache_size());
    }
}
BENCHMARK(BM_PageFontsAndTypesetter)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PaginateWelcomeScript(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        layout::Typesetter typesetter(layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR)),
                                      layout::default_font_settings());
        state.ResumeTiming();
        auto script = formats::read_fountain(app::welcome_script_fountain());
        auto paginated = layout::paginate(typesetter, script);
        benchmark::DoNotOptimize(paginated.pages.size());
    }
}
BENCHMARK(BM_PaginateWelcomeScript)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

DARV_BENCHMARK_MAIN();
