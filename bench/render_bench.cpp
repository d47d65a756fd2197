// Page rasterising at the screen's double density (192 dpi: a Letter page is 1632 × 2112
// pixels), whole on the calling thread and in 8 bands on 4 workers.
// Usage: render_bench [script.fountain] [benchmark options]

#include "support/script_argument.h"

#include <darv/layout/fonts.h>
#include <darv/layout/locate.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>
#include <darv/render/page_renderer.h>

#include <benchmark/benchmark.h>

#if __has_include(<darv/formats/fountain.h>)
#include <darv/formats/fountain.h>
#define DARV_BENCH_HAS_FOUNTAIN 1
#endif

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace darv;

// Pages are laid out in points, 72 to the inch, so 72 × 8/3 gives 192 dpi; a Letter page of 612 ×
// 792 points becomes 1632 × 2112 pixels.
constexpr float screen_scale = 8.0f / 3.0f;

std::string g_script_path = DARV_CORPUS_DIR "/fountain/big-fish.fountain";

core::Block block(core::BlockKind kind, std::string text) {
    core::Block b;
    b.kind = kind;
    b.text = std::move(text);
    return b;
}

// A full page of mixed elements, used when no Fountain reader is built.
core::Script built_in_script() {
    core::Script script;
    // Six scenes of four blocks give 24 blocks. The dialogue mixes Urdu with English, so the page
    // holds text of both directions.
    for (int scene = 0; scene < 6; ++scene) {
        script.blocks.push_back(block(core::BlockKind::SceneHeading, "INT. KITCHEN - NIGHT"));
        script.blocks.push_back(block(core::BlockKind::Action,
                                      "Rain against the window. ALI waits by the kettle, "
                                      "counting the seconds under his breath."));
        script.blocks.push_back(block(core::BlockKind::Character, "ZARA"));
        script.blocks.push_back(
            block(core::BlockKind::Dialogue, "یہ ایک مثال ہے and some English."));
    }
    return script;
}

// A file that cannot be opened is reported and replaced by the built-in page, so the benchmarks
// still run. Without the Fountain reader the path is not looked at.
core::Script load_script() {
#ifdef DARV_BENCH_HAS_FOUNTAIN
    std::ifstream in(g_script_path, std::ios::binary);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        return formats::read_fountain(text.str());
    }
    std::cerr << "cannot read " << g_script_path << "; using the built-in page\n";
#endif
    return built_in_script();
}

struct Fixture {
    layout::Typesetter typesetter{layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR)),
                                  layout::default_font_settings()};
    layout::PaginatedScript pages;
    std::size_t page = 0;

    Fixture() {
        pages = layout::paginate(typesetter, load_script());
        // The fullest of the first pages, so the figure is for a page of text.
        std::size_t best = 0;
        // Only the first ten pages are compared, by their number of items. The comparison is
        // strict, so the earliest page wins a tie: counts of 12, 30 and 30 choose index 1. If no
        // page has items, the index stays 0.
        for (std::size_t i = 0; i < std::min<std::size_t>(pages.pages.size(), 10); ++i)
            if (pages.pages[i].items.size() > best) {
                best = pages.pages[i].items.size();
                page = i;
            }
    }
};

// The script is read and paginated once, on the first call, and every benchmark shares the result.
// Each benchmark calls this before its timed loop, so the layout is not in the figures. The first
// call must come after main has set the script path.
Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_RenderWholePage(benchmark::State& state) {
    Fixture& f = fixture();
    render::PageRenderer renderer(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(render::render_page(renderer, f.pages, f.page, screen_scale));
    // The width is made a double before the product, so the multiplication is not done in
    // integers. A Letter page counts 3,446,784 pixels.
    state.counters["pixels"] = double(render::page_pixel_width(f.pages, screen_scale)) *
                               render::page_pixel_height(f.pages, screen_scale);
}
BENCHMARK(BM_RenderWholePage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderEightBandsOnFourWorkers(benchmark::State& state) {
    Fixture& f = fixture();
    render::PageRenderer renderer(4);
    std::uint32_t height = render::page_pixel_height(f.pages, screen_scale);
    std::vector<core::RowBand> bands;
    // Multiplying before dividing makes each band end where the next begins, with the last ending
    // at the page's height. A height of 2112 gives bands of 264 rows; 2113 would give a last band
    // from 1848 to 2113, one row taller than the first.
    for (std::uint32_t b = 0; b < 8; ++b)
        bands.push_back({height * b / 8, height * (b + 1) / 8});
    for (auto _ : state)
        benchmark::DoNotOptimize(
            render::render_page_bands(renderer, f.pages, f.page, screen_scale, bands));
}
// Wall time is used because the drawing happens on worker threads, whose processor time is not in
// the main thread's figure.
BENCHMARK(BM_RenderEightBandsOnFourWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

// Draws the top eighth of the page on the calling thread, the same rows as the first of the eight
// bands above, to show what one band costs by itself.
void BM_RenderOneBand(benchmark::State& state) {
    Fixture& f = fixture();
    render::PageRenderer renderer(0);
    std::uint32_t height = render::page_pixel_height(f.pages, screen_scale);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            render::render_page_band(renderer, f.pages, f.page, screen_scale, 0, height / 8));
}
BENCHMARK(BM_RenderOneBand)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (auto path_argument = darv::bench::take_script_argument(argc, argv))
        g_script_path = *path_argument;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
