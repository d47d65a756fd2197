// The document files' costs on a 120-page script: one background autosave split into the main
// thread's share (copying the script, starting the job, taking the answer) and the write on the
// executor; opening a .darv with 20 versions to the first rendered pages; an explicit save; and
// a PDF export of the laid-out pages.

#include "app/message.h"
#include "app/state.h"
#include "documents/autosave.h"
#include "documents/document_actions.h"
#include "documents/exporting.h"
#include "pages/app_pages.h"
#include "support/generated_scripts.h"

#include <darv/layout/fonts.h>
#include <darv/store/document.h>
#include <darv/store/snapshots.h>

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace darv;
using app::App;
using app::Message;
using clock_type = std::chrono::steady_clock;

constexpr int script_pages = 120;

const layout::FontContext& fonts() {
    static const layout::FontContext f = layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR));
    return f;
}

const core::Script& long_script() {
    static const core::Script script =
        bench::fit_pages(bench::english_scenes, script_pages, fonts());
    return script;
}

struct Folder {
    std::filesystem::path path;
    Folder() {
        path = std::filesystem::temp_directory_path() /
               ("darv-documents-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

std::unique_ptr<App> app_with_script() {
    auto app = std::make_unique<App>(layout::Typesetter(fonts(), layout::default_font_settings()));
    app->prefs.prefs_path.reset();
    app->pages.viewport_width = 1200;
    app->pages.viewport_height = 800;
    (void)app::documents::install_document(*app, long_script(), std::nullopt, std::nullopt);
    return app;
}

double ms(clock_type::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// One keystroke's worth of change, then the autosave tick, its job and its answer. Only the tick
// and the answer run on the main thread. Argument 1: the script came from a Fountain file, so the
// recovery file's sidecar names that file on every write.
void BM_AutosaveOf120Pages(benchmark::State& state) {
    Folder folder;
    auto app = app_with_script();
    app->document.recovery_file = folder.path / "session-1-1.darv";
    if (state.range(0) == 1)
        app->document.document_path = folder.path / "long.fountain";
    double main_thread = 0, main_worst = 0, job = 0;
    for (auto _ : state) {
        app->editor.type_text("x");
        const auto t0 = clock_type::now();
        app::Task task = app->update(Message::AutosaveTick{});
        const auto t1 = clock_type::now();
        std::optional<Message> answer;
        for (const auto* leaf : task.leaves())
            if (const auto* perform = std::get_if<app::Task::Perform>(leaf))
                answer = perform->job();
        const auto t2 = clock_type::now();
        if (answer)
            app->update(std::move(*answer));
        const auto t3 = clock_type::now();
        const double on_main = ms(t1 - t0) + ms(t3 - t2);
        main_thread += on_main;
        main_worst = std::max(main_worst, on_main);
        job += ms(t2 - t1);
    }
    const double n = double(state.iterations());
    state.counters["main_ms"] = main_thread / n;
    state.counters["main_worst_ms"] = main_worst;
    state.counters["job_ms"] = job / n;
    state.counters["pages"] = double(app->pages.paginated.pages.size());
}
BENCHMARK(BM_AutosaveOf120Pages)
    ->ArgName("from_fountain")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Open to the first frame of the pages: read, install, lay out and rasterise the visible pages.
void BM_OpenDarvWith20Versions(benchmark::State& state) {
    Folder folder;
    const auto path = folder.path / "long.darv";
    core::Script script = long_script();
    (void)store::save_document(path, script);
    for (int i = 0; i < 20; ++i) {
        script.blocks.back().text += " again";
        (void)store::add_named_snapshot(path, script, "Draft " + std::to_string(i + 1), 0);
    }
    auto app = app_with_script();
    for (auto _ : state) {
        (void)app::documents::open_document_at_path(*app, path);
        app::pages::render_visible_pages(*app);
    }
    state.counters["pages"] = double(app->pages.paginated.pages.size());
    state.counters["versions"] = double(store::list_snapshots(path, 0)->size());
}
BENCHMARK(BM_OpenDarvWith20Versions)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SaveDarv120Pages(benchmark::State& state) {
    Folder folder;
    auto app = app_with_script();
    const auto path = folder.path / "long.darv";
    for (auto _ : state) {
        app->editor.type_text("x");
        benchmark::DoNotOptimize(app::documents::save_to_path(*app, path));
    }
}
BENCHMARK(BM_SaveDarv120Pages)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PdfExport120Pages(benchmark::State& state) {
    Folder folder;
    auto app = app_with_script();
    const auto path = folder.path / "long.pdf";
    for (auto _ : state)
        benchmark::DoNotOptimize(app::documents::write_pdf_file(*app, path).has_value());
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}
BENCHMARK(BM_PdfExport120Pages)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

DARV_BENCHMARK_MAIN();
