// Pagination benchmarks: cold pagination of a feature-length script, warm repagination after one
// typed character, the pagination of one key (a letter, or Enter and the Backspace that takes it
// back) on the middle page of scripts of 120 to 2,000 pages, and cold pagination of a 100-page
// Urdu serial on 1 to 8 layout threads.
//
//     layout_bench [script.fountain] [benchmark flags]
//
// With a script path the program paginates that script (Fountain, when the reader is built in)
// and prints its page count before running the benchmarks on it.

#include "support/generated_scripts.h"
#include "support/script_argument.h"

#include <darv/core/script.h>
#include <darv/layout/pagination.h>
#include <darv/layout/shape_cache.h>
#include <darv/layout/typesetter.h>

#if __has_include(<darv/formats/fountain.h>)
#include <darv/formats/fountain.h>
#define DARV_HAVE_FOUNTAIN 1
#endif

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace {

using darv::core::Block;
using darv::core::BlockKind;
using darv::core::Script;
using namespace darv::layout;

std::string g_script_path = DARV_CORPUS_DIR "/fountain/big-fish.fountain";

const FontContext& fonts() {
    static const FontContext f = setup_fonts(std::filesystem::path(DARV_FONTS_DIR));
    return f;
}

std::optional<Script> read_script(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
#ifdef DARV_HAVE_FOUNTAIN
    return darv::formats::read_fountain(text.str());
#else
    // Without the Fountain reader, every non-empty line becomes an action block.
    Script s;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty()) {
            s.blocks.push_back(darv::bench::block(BlockKind::Action, line));
        }
    }
    return s;
#endif
}

const Script& feature_script() {
    static const Script script = [] {
        if (auto read = read_script(g_script_path)) {
            return *read;
        }
        std::fprintf(stderr, "cannot read %s; using a generated 120-page script\n",
                     g_script_path.c_str());
        return darv::bench::fit_pages(darv::bench::english_scenes, 120, fonts());
    }();
    return script;
}

void BM_ColdPagination(benchmark::State& state) {
    const Script& script = feature_script();
    std::size_t pages = 0;
    for (auto _ : state) {
        clear_shape_cache();
        Typesetter ts(fonts(), default_font_settings());
        ts.set_worker_threads(static_cast<unsigned>(state.range(0)));
        PaginatedScript p = paginate(ts, script);
        pages = p.pages.size();
        benchmark::DoNotOptimize(p);
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["per_page"] = benchmark::Counter(static_cast<double>(pages),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_WarmRepaginationAfterTyping(benchmark::State& state) {
    Script script = feature_script();
    Typesetter ts(fonts(), default_font_settings());
    paginate(ts, script);
    std::size_t middle = script.blocks.size() / 2;
    while (script.blocks[middle].kind != BlockKind::Action && middle + 1 < script.blocks.size()) {
        ++middle;
    }
    std::string& text = script.blocks[middle].text;
    // One offset for both: the character typed is the one taken out again, so the text never
    // drifts from what the first round saw.
    const std::size_t at = text.size() / 2;
    const std::uint64_t before = ts.layouts_built();
    std::uint64_t rounds = 0;
    for (auto _ : state) {
        if (rounds++ % 2 == 0) {
            text.insert(at, 1, 'x');
        } else {
            text.erase(at, 1);
        }
        PaginatedScript p = paginate(ts, script);
        benchmark::DoNotOptimize(p);
    }
    state.counters["reshaped_per_pagination"] =
        static_cast<double>(ts.layouts_built() - before) / static_cast<double>(rounds);
}

// A letter typed and taken out again in an action block on the middle page of a script of about
// 120, 1,000 or 2,000 pages, paginated again from the previous pagination (second argument 1) or
// whole (0).
void BM_RepaginationByLength(benchmark::State& state) {
    static std::map<int, Script> scripts;
    const int pages = static_cast<int>(state.range(0));
    auto made = scripts.find(pages);
    if (made == scripts.end()) {
        made = scripts
                   .emplace(pages,
                            darv::bench::fit_pages(darv::bench::english_scenes, pages, fonts()))
                   .first;
    }
    Script script = made->second;
    Typesetter ts(fonts(), default_font_settings());
    PaginatedScript last = paginate(ts, script);
    std::size_t middle = 0;
    for (std::size_t b = 0; b < script.blocks.size(); ++b) {
        if (last.first_page[b] >= last.pages.size() / 2 &&
            script.blocks[b].kind == BlockKind::Action) {
            middle = b;
            break;
        }
    }
    std::string& text = script.blocks[middle].text;
    const std::size_t at = text.size() / 2;
    const bool incremental = state.range(1) != 0;
    std::uint64_t rounds = 0;
    for (auto _ : state) {
        if (rounds++ % 2 == 0) {
            text.insert(at, 1, 'x');
        } else {
            text.erase(at, 1);
        }
        PaginatedScript next = incremental ? repaginate(ts, script, last) : paginate(ts, script);
        last = std::move(next);
    }
    state.counters["pages"] = static_cast<double>(last.pages.size());
}

// The pagination alone of a keystroke on the middle page of a script of about 120, 1,000 or 2,000
// pages, made from the previous pagination told the blocks the key replaced, as the window makes
// it: a letter typed in an action block and taken out again (second argument 0), or Enter
// splitting the block and Backspace joining it again (1). Third argument: 0 the English
// generated script, 1 the Urdu one. Reports the processor time of a key, and the pages the
// pagination placed anew.
void BM_RepaginationOfAKey(benchmark::State& state) {
    static std::map<std::pair<int, bool>, Script> scripts;
    const int pages = static_cast<int>(state.range(0));
    const bool enter = state.range(1) != 0;
    const bool urdu = state.range(2) != 0;
    auto made = scripts.find({pages, urdu});
    if (made == scripts.end()) {
        made = scripts
                   .emplace(std::pair(pages, urdu),
                            darv::bench::fit_pages(urdu ? darv::bench::urdu_scenes
                                                        : darv::bench::english_scenes,
                                                   pages, fonts()))
                   .first;
    }
    Script script = made->second;
    Typesetter ts(fonts(), default_font_settings());
    PaginatedScript last = paginate(ts, script);
    const BlockKind kind = urdu ? BlockKind::Dialogue : BlockKind::Action;
    std::size_t middle = 0;
    for (std::size_t b = 0; b < script.blocks.size(); ++b) {
        if (last.first_page[b] >= last.pages.size() / 2 && script.blocks[b].kind == kind &&
            script.blocks[b].text.size() > 8) {
            middle = b;
            break;
        }
    }
    std::size_t at = script.blocks[middle].text.size() / 2;
    while (at < script.blocks[middle].text.size() && script.blocks[middle].text[at] != ' ') {
        ++at;
    }
    const std::string letter = urdu ? "ا" : "x";
    std::uint64_t rounds = 0;
    std::size_t redone = 0;
    for (auto _ : state) {
        // The edit is the editor's work, not the pagination's.
        state.PauseTiming();
        darv::core::ReplacedBlocks replaced{middle, 1, 1};
        std::string& text = script.blocks[middle].text;
        const bool undo = rounds++ % 2 == 1;
        if (!enter) {
            if (undo) {
                text.erase(at, letter.size());
            } else {
                text.insert(at, letter);
            }
        } else if (!undo) {
            Block second = script.blocks[middle];
            second.text = text.substr(at);
            text.resize(at);
            script.blocks.insert(script.blocks.begin() + static_cast<std::ptrdiff_t>(middle) + 1,
                                 std::move(second));
            replaced.inserted = 2;
        } else {
            text += script.blocks[middle + 1].text;
            script.blocks.erase(script.blocks.begin() + static_cast<std::ptrdiff_t>(middle) + 1);
            replaced.removed = 2;
        }
        state.ResumeTiming();
        PaginatedScript next = repaginate(ts, script, last, replaced);
        const RedonePages r = pages_redone(last, next);
        redone += r.end - r.first;
        last = std::move(next);
    }
    state.counters["pages"] = static_cast<double>(last.pages.size());
    state.counters["blocks"] = static_cast<double>(script.blocks.size());
    state.counters["redone_pages"] = static_cast<double>(redone) / static_cast<double>(rounds);
}

// A 100-page Urdu serial, every iteration from an empty shaping cache.
void BM_ColdUrduPagination(benchmark::State& state) {
    static const Script script = darv::bench::fit_pages(darv::bench::urdu_scenes, 100, fonts());
    std::size_t pages = 0;
    for (auto _ : state) {
        clear_shape_cache();
        Typesetter ts(fonts(), default_font_settings());
        ts.set_worker_threads(static_cast<unsigned>(state.range(0)));
        PaginatedScript p = paginate(ts, script);
        pages = p.pages.size();
        benchmark::DoNotOptimize(p);
    }
    state.counters["pages"] = static_cast<double>(pages);
}

// A speech of one 20,000-letter Urdu word, and an action paragraph of 300,000 characters: layout
// time stays linear in the length of a paragraph, whatever it holds.
void BM_PaginateLongParagraph(benchmark::State& state) {
    Script script;
    script.blocks.push_back(darv::bench::block(BlockKind::Character, "NASREEN"));
    std::string text;
    if (state.range(0) == 0) {
        while (text.size() < 40000) {
            text += "ب";
        }
        script.blocks.push_back(darv::bench::block(BlockKind::Dialogue, text));
    } else {
        while (text.size() < 300000) {
            text += "lorem ipsum dolor sit amet ";
        }
        script.blocks.push_back(darv::bench::block(BlockKind::Action, text));
    }
    for (auto _ : state) {
        clear_shape_cache();
        Typesetter ts(fonts(), default_font_settings());
        benchmark::DoNotOptimize(paginate(ts, script));
    }
    state.SetLabel(state.range(0) == 0 ? "20,000-letter Urdu word" : "300,000-character paragraph");
}

BENCHMARK(BM_PaginateLongParagraph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdPagination)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WarmRepaginationAfterTyping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaginationByLength)
    ->ArgsProduct({{120, 1000, 2000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaginationOfAKey)
    ->ArgsProduct({{120, 1000, 2000}, {0, 1}, {0}})
    ->Args({1000, 0, 1})
    ->Args({1000, 1, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColdUrduPagination)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (auto path = darv::bench::take_script_argument(argc, argv)) {
        if (!read_script(*path)) {
            std::fprintf(stderr, "cannot read %s\n", path->c_str());
            return 1;
        }
        g_script_path = *path;
    }
    {
        Typesetter ts(fonts(), default_font_settings());
        std::printf("script: %zu blocks, %zu pages\n", feature_script().blocks.size(),
                    paginate(ts, feature_script()).pages.size());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
