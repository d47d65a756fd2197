// Resident memory while writing: the real program (boot, update, view, subscription) opens the
// feature-length sample, then twenty times a letter is typed, the autosave timer fires and its
// background write runs, and a frame is drawn. Each autosave's job holds a full copy of the
// script; the window's update cycle keeps no log of its tasks, so the copies go once written.
// Goal: resident memory flat, under 6 MB of growth over the twenty autosaves.
//
//   app_memory_bench [--benchmark_filter=...]
//
// "recorded" runs the same with the harness's log of messages and tasks kept, as tests keep it,
// to show what the log alone costs. In a sanitizer build, run with
// ASAN_OPTIONS=quarantine_size_mb=0, or freed memory stays resident in the quarantine.

#include "program/boot.h"
#include "program/startup.h"
#include "app/state.h"
#include "program/subscription.h"
#include "program/title.h"
#include "program/view.h"
#include "support/fresh_home.h"
#include "support/process_status.h"

#include <darv/platform/environment.h>
#include <darv/ui/harness.h>

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <string>
#include <thread>

using namespace darv;

namespace {

ui::Program<app::App, app::Message> program_for(app::BootContext context) {
    ui::Program<app::App, app::Message> p;
    p.boot = [context] { return app::boot_app(context); };
    p.update = [](app::App& s, app::Message m) { return s.update(std::move(m)); };
    p.view = [](const app::App& s) { return app::app_view(s); };
    p.subscription = [](const app::App& s) { return app::app_subscription(s); };
    p.title = [](const app::App& s) { return app::window_title(s); };
    p.theme = [](const app::App& s) { return app::app_theme(s); };
    return p;
}

// One letter, the autosave that follows it and a frame.
void write_and_autosave(ui::Harness<app::App, app::Message>& h) {
    h.type("x");
    h.advance(std::chrono::milliseconds(2100));
    h.run_jobs();
    benchmark::DoNotOptimize(h.render_frame().rgba.data());
}

void BM_MemoryOverTwentyAutosaves(benchmark::State& state) {
    const auto recording = state.range(0) == 0 ? ui::Recording::Off : ui::Recording::On;
    state.SetLabel(recording == ui::Recording::Off ? "as the window runs" : "recorded");
    const platform::FakeEnvironment env;
    for (auto _ : state) {
        bench::FreshHome home{"darv-memory-bench"};
        app::BootContext c;
        c.environment = &env;
        c.arguments = {"darv", std::string(DARV_CORPUS_DIR) + "/fountain/big-fish.fountain"};
        c.folders = platform::UserFolders{home.root / "config", home.root / "data"};
        c.fonts_folder = DARV_FONTS_DIR;
        c.unix_now = 1'800'000'000;
        c.process_id = 1;
        c.available_parallelism = std::thread::hardware_concurrency();
        ui::HarnessOptions options;
        // Frames are painted by parts as the window paints them, without the tests' check.
        options.paint_check = ui::PaintCheck::Off;
        options.fonts_dir = DARV_FONTS_DIR;
        options.recording = recording;
        ui::Harness<app::App, app::Message> h({1360, 880}, program_for(c), options);
        // Two rounds first, so that caches the first frames fill count as the floor.
        for (int i = 0; i < 2; ++i)
            write_and_autosave(h);
        malloc_trim(0);
        const std::size_t before = bench::resident_bytes();
        for (int i = 0; i < 20; ++i)
            write_and_autosave(h);
        malloc_trim(0);
        const std::size_t after = bench::resident_bytes();
        state.counters["pages"] = double(h.state().pages.paginated.pages.size());
        state.counters["rss_MB"] = double(after) / (1 << 20);
        state.counters["growth_MB"] = (double(after) - double(before)) / (1 << 20);
    }
}
BENCHMARK(BM_MemoryOverTwentyAutosaves)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

DARV_BENCHMARK_MAIN();
