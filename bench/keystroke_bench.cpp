// The whole path of one keystroke, as the window runs it: the editor types a character (or
// Enter, or takes it out again) in the middle of a block on page 100 of a 120-page script, the
// script is paginated again from the previous pagination (warm), the bands of every page are
// compared with the previous layout, the changed bands in view are brought up to date in their
// rasters (drawn again, or moved where their lines only moved), and the changed rows are uploaded
// to streaming textures (SDL's software renderer, through the window's own texture device and
// page upload). The view is the window's, at zoom 1, with the caret's line at its top.
//
//     keystroke_bench [benchmark flags]
//
// The argument is the renderer's worker threads (-1: the default for this machine); a
// keystroke's bands are brought up to date on the calling thread either way. The length
// benchmarks type on the middle page of scripts of about 120, 1,000 and 2,000 pages (arguments:
// pages, then 2 to paginate from the previous pagination told the blocks the editor replaced, 1
// to paginate from it comparing every block, or 0 to paginate the whole script).
// Each benchmark reports the median and 90th percentile of a keystroke in milliseconds (of all
// keystrokes, then of the keys alone and of the Backspaces that take them out again) and each
// step's share of the total.

#include "support/generated_scripts.h"
#include "support/process_status.h"
#include "texture_device.h"

#include <darv/editor/editor.h>
#include <darv/layout/band_diff.h>
#include <darv/layout/locate.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>
#include <darv/render/page_renderer.h>
#include <darv/render/raster_redraw.h>
#include <darv/ui/page.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace darv;
using Clock = std::chrono::steady_clock;

// Pixels per point at zoom 1 (96 / 72), and page images at twice the displayed size.
constexpr float render_scale = 1.3333334f * 2;
// Pages in view around the edited one.
constexpr std::size_t pages_in_view = 2;
// The window's pages view at zoom 1 is 836 pixels high, with 32 between pages: in page-image
// rows (twice as many), with the caret's line at its top, so that every line a keystroke moves
// below the caret is in view. Bands out of view stay dirty, as in the window, until they come
// into view.
constexpr std::uint32_t view_rows = 836 * 2;
constexpr std::uint32_t gap_rows = 32 * 2;

const layout::FontContext& fonts() {
    static const layout::FontContext f = layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR));
    return f;
}

enum class Key { Letter, Enter };

enum Step { Edit, Paginate, Compare, Render, Upload, StepCount };
constexpr std::array<const char*, StepCount> step_names = {"edit", "paginate", "compare", "render",
                                                           "upload"};

struct Window {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Window() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ABGR8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Window() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

struct Chain {
    editor::Editor editor;
    layout::Typesetter typesetter{fonts(), layout::default_font_settings()};
    layout::PaginatedScript pages;
    render::PageRenderer renderer;
    Window window;
    ui::SdlTextureDevice device{window.renderer, 1};
    ui::PagePipeline pipeline{device};
    std::size_t first_page = 0;
    std::vector<std::shared_ptr<core::PageRaster>> rasters;
    std::vector<core::RowBand> dirty_bands;
    std::uint64_t version = 0;
    std::uint32_t height = 0;
    std::array<core::RowBand, layout::page_band_count> bands;
    // Per page in view: the rows in view, and the bands still to be drawn.
    std::array<core::RowBand, pages_in_view> in_view;
    std::array<layout::BandMask, pages_in_view> dirty_masks{};
    std::vector<core::RowBand> stale_bands;

    enum class Mode { Whole, Compared, Replaced };
    Mode mode = Mode::Replaced;
    // The editor's change count the pages were made at.
    std::uint64_t paginated_at = 0;

    explicit Chain(core::Script script, core::BlockKind kind, std::size_t page = 99)
        : editor(std::move(script)) {
        pages = layout::paginate(typesetter, editor.script());
        paginated_at = editor.change_count();
        // A block of the wanted kind that starts on page 100 (index 99), caret in its middle.
        first_page = std::min<std::size_t>(page, pages.pages.size() - 1);
        const auto& blocks = editor.script().blocks;
        std::vector<std::size_t> candidates;
        for (std::size_t b = 0; b < blocks.size(); ++b)
            if (pages.first_page[b] == first_page && blocks[b].kind == kind)
                candidates.push_back(b);
        const std::size_t target = candidates.empty() ? 0 : candidates[candidates.size() / 2];
        std::size_t at = blocks[target].text.size() / 2;
        // At a space: the letter joins the end of a word, as when typing.
        while (at < blocks[target].text.size() && blocks[target].text[at] != ' ')
            ++at;
        editor.set_caret(target, at, editor::SelectMode::Move);
        // The pages in view are those around the caret: in a block longer than a page the
        // caret stands pages below the block's first.
        std::uint32_t caret_row = 0;
        if (auto caret = layout::find_caret_rect(pages, target, at)) {
            first_page = std::min<std::size_t>(std::size_t(caret->page), pages.pages.size() - 1);
            caret_row = std::uint32_t(std::max(caret->top, 0.0f) * render_scale);
        }
        first_page = std::min(first_page,
                              pages.pages.size() - std::min(pages.pages.size(), pages_in_view));

        const std::uint32_t width = render::page_pixel_width(pages, render_scale);
        height = render::page_pixel_height(pages, render_scale);
        const std::uint32_t e = (height / 8) & ~1u;
        for (std::uint32_t k = 0; k < 8; ++k)
            bands[k] = {k * e, k == 7 ? height : (k + 1) * e};
        caret_row = std::min(caret_row, height);
        in_view[0] = {caret_row, std::min(height, caret_row + view_rows)};
        const std::uint32_t below = caret_row + view_rows > height + gap_rows
                                        ? caret_row + view_rows - height - gap_rows
                                        : 0;
        in_view[1] = {0, std::min(height, below)};
        for (std::size_t p = 0; p < pages_in_view; ++p) {
            render::BandImage whole =
                render::render_page(renderer, pages, first_page + p, render_scale);
            rasters.push_back(std::make_shared<core::PageRaster>(
                core::PageRaster::whole(width, height, std::move(whole.rgba), ++version)));
            ui::prepare_page_primitive({first_page + p, rasters.back()}, pipeline);
        }
    }

    // One keystroke; adds each step's seconds to `spent`.
    void keystroke(bool undo_it, Key key, std::array<double, StepCount>& spent) {
        auto t = Clock::now();
        auto lap = [&](Step s) {
            auto now = Clock::now();
            spent[s] += std::chrono::duration<double>(now - t).count();
            t = now;
        };
        if (undo_it)
            editor.delete_backward();
        else if (key == Key::Enter)
            editor.enter();
        else
            editor.type_text(editor.script().settings.language == core::Language::Urdu ? "ا" : "x");
        lap(Edit);
        layout::PaginatedScript next;
        const std::optional<core::ReplacedBlocks> replaced =
            editor.blocks_replaced_since(paginated_at);
        if (mode == Mode::Replaced && replaced)
            next = layout::repaginate(typesetter, editor.script(), pages, *replaced);
        else if (mode != Mode::Whole)
            next = layout::repaginate(typesetter, editor.script(), pages);
        else
            next = layout::paginate(typesetter, editor.script());
        paginated_at = editor.change_count();
        lap(Paginate);
        std::vector<layout::BandMask> dirty = layout::changed_bands(pages, next);
        lap(Compare);
        for (std::size_t p = 0; p < pages_in_view; ++p) {
            const std::size_t page = first_page + p;
            dirty_bands.clear();
            stale_bands.clear();
            for (std::size_t k = 0; k < 8; ++k)
                if (dirty_masks[p] & (1u << k))
                    stale_bands.push_back(bands[k]);
            if (page < dirty.size())
                dirty_masks[p] |= dirty[page];
            for (std::size_t k = 0; k < 8; ++k)
                if ((dirty_masks[p] & (1u << k)) && bands[k].top < in_view[p].bottom &&
                    in_view[p].top < bands[k].bottom) {
                    dirty_bands.push_back(bands[k]);
                    dirty_masks[p] &= layout::BandMask(~(1u << k));
                }
            render::redraw_bands_into(renderer, next, page, render_scale, dirty_bands, *rasters[p],
                                      version, &pages, stale_bands);
        }
        pages = std::move(next);
        lap(Render);
        for (std::size_t p = 0; p < pages_in_view; ++p)
            ui::prepare_page_primitive({first_page + p, rasters[p]}, pipeline);
        lap(Upload);
    }
};

void run_chain(benchmark::State& state, Chain& chain, Key key);

void run_chain(benchmark::State& state, const core::Script& script, core::BlockKind kind, Key key) {
    Chain chain(script, kind);
    if (state.range(0) >= 0)
        chain.renderer.set_worker_threads(std::uint16_t(state.range(0)));
    run_chain(state, chain, key);
}

void run_chain(benchmark::State& state, Chain& chain, Key key) {
    state.counters["render_threads"] = chain.renderer.worker_threads();
    std::array<double, StepCount> spent{};
    std::vector<double> totals;
    // The keys themselves and the Backspaces that take them out again: after Enter, Backspace
    // joins the two blocks, another path through the chain.
    std::array<std::vector<double>, 2> by_kind;
    std::uint64_t n = 0;
    for (auto _ : state) {
        std::array<double, StepCount> one{};
        // Every other keystroke takes the last one out again, at the same place.
        const bool undo_it = n++ % 2 == 1;
        chain.keystroke(undo_it, key, one);
        double total = 0;
        for (std::size_t s = 0; s < StepCount; ++s) {
            spent[s] += one[s];
            total += one[s];
        }
        totals.push_back(total);
        by_kind[undo_it ? 1 : 0].push_back(total);
        state.SetIterationTime(total);
    }
    auto at = [](std::vector<double>& seconds, double q) {
        if (seconds.empty())
            return 0.0;
        std::sort(seconds.begin(), seconds.end());
        return seconds[std::size_t(q * double(seconds.size() - 1))] * 1e3;
    };
    state.counters["median_ms"] = at(totals, 0.5);
    state.counters["p90_ms"] = at(totals, 0.9);
    state.counters["key_median_ms"] = at(by_kind[0], 0.5);
    state.counters["key_p90_ms"] = at(by_kind[0], 0.9);
    state.counters["undo_median_ms"] = at(by_kind[1], 0.5);
    state.counters["undo_p90_ms"] = at(by_kind[1], 0.9);
    double all = 0;
    for (double s : spent)
        all += s;
    for (std::size_t s = 0; s < StepCount; ++s)
        state.counters[std::string("share_") + step_names[s]] = spent[s] / all;
    state.counters["pages"] = double(chain.pages.pages.size());
    state.counters["page"] = double(chain.first_page + 1);
}

const core::Script& english() {
    static const core::Script s = bench::fit_pages(bench::english_scenes, 120, fonts());
    return s;
}
const core::Script& urdu() {
    static const core::Script s = bench::fit_pages(bench::urdu_scenes, 120, fonts());
    return s;
}

// The feature-length English script repeated to about `pages` pages.
const core::Script& english_of(int pages) {
    static std::map<int, core::Script> made;
    auto found = made.find(pages);
    if (found == made.end())
        found = made.emplace(pages, bench::fit_pages(bench::english_scenes, pages, fonts())).first;
    return found->second;
}

void run_length(benchmark::State& state, Key key) {
    const int pages = int(state.range(0));
    const core::Script& script = english_of(pages);
    Chain chain(script, core::BlockKind::Action, pages <= 120 ? 99 : std::size_t(pages / 2));
    chain.mode = static_cast<Chain::Mode>(state.range(1));
    // The whole process: every script made so far, the pages, the typesetter's cache and the
    // two page images. Run one length alone for the figure of that length.
    state.counters["rss_MB"] = double(bench::resident_bytes()) / (1 << 20);
    run_chain(state, chain, key);
}

void BM_KeystrokeLengthLetter(benchmark::State& state) {
    run_length(state, Key::Letter);
}
void BM_KeystrokeLengthEnter(benchmark::State& state) {
    run_length(state, Key::Enter);
}

void BM_KeystrokeEnglishLetter(benchmark::State& state) {
    run_chain(state, english(), core::BlockKind::Action, Key::Letter);
}
void BM_KeystrokeEnglishEnter(benchmark::State& state) {
    run_chain(state, english(), core::BlockKind::Action, Key::Enter);
}
void BM_KeystrokeUrduLetter(benchmark::State& state) {
    run_chain(state, urdu(), core::BlockKind::Dialogue, Key::Letter);
}
void BM_KeystrokeUrduEnter(benchmark::State& state) {
    run_chain(state, urdu(), core::BlockKind::Dialogue, Key::Enter);
}

BENCHMARK(BM_KeystrokeEnglishLetter)
    ->Arg(-1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeEnglishEnter)
    ->Arg(-1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeUrduLetter)->Arg(-1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeLengthLetter)
    ->ArgsProduct({{120, 1000, 2000}, {2, 1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeLengthEnter)
    ->ArgsProduct({{120, 1000, 2000}, {2, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeUrduEnter)->Arg(-1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// A letter or Enter in the middle of a 3,000-word speech (first argument 0 English, 1 Urdu;
// second 0 a letter, 1 Enter; third 0 plain, 1 with one bold word, 2 with one italic word, a
// third of the way in), with the caret's page and the next in view. Compare with a letter in a
// short speech (BM_KeystrokeEnglishLetter, BM_KeystrokeUrduLetter).
void BM_KeystrokeLongSpeech(benchmark::State& state) {
    static const std::array<std::array<core::Script, 3>, 2> scripts = {{
        {bench::long_speech_scene(false, 3000), bench::long_speech_scene(false, 3000, {true}),
         bench::long_speech_scene(false, 3000, {false, true})},
        {bench::long_speech_scene(true, 3000), bench::long_speech_scene(true, 3000, {true}),
         bench::long_speech_scene(true, 3000, {false, true})},
    }};
    const std::size_t emphasis = std::size_t(state.range(2));
    Chain chain(scripts[std::size_t(state.range(0))][emphasis], core::BlockKind::Dialogue, 0);
    run_chain(state, chain, state.range(1) != 0 ? Key::Enter : Key::Letter);
    static constexpr std::array<const char*, 3> emphasis_names = {"", ", a bold word",
                                                                  ", an italic word"};
    state.SetLabel(std::string(state.range(0) != 0 ? "Urdu" : "English") +
                   (state.range(1) != 0 ? ", Enter" : ", letter") + emphasis_names[emphasis]);
}
BENCHMARK(BM_KeystrokeLongSpeech)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
