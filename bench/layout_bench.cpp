// Pagination benchmarks: cold pagination of a feature-length script, warm repagination after one
// typed character, and cold pagination of a long Urdu script on 1 to 8 layout threads.
//
//     layout_bench [script.fountain] [benchmark flags]
//
// With a script path the program paginates that script (Fountain, when the reader is built in)
// and prints its page count before running the benchmarks on it.

#include <darv/core/script.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>

#if __has_include(<darv/formats/fountain.h>)
#include <darv/formats/fountain.h>
#define DARV_HAVE_FOUNTAIN 1
#endif

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

using darv::core::Block;
using darv::core::BlockKind;
using darv::core::Script;
using namespace darv::layout;

Block block(BlockKind kind, std::string text) {
    Block b;
    b.kind = kind;
    b.text = std::move(text);
    return b;
}

// About `pages` pages of English: scenes of a heading, action and a few speeches.
Script generated_english(int pages) {
    static const std::array<const char*, 4> action = {
        "Edward walks along the river bank, his boots sinking into the mud.",
        "The town square is empty except for a dog chasing its own tail under the clock tower. "
        "Somewhere a radio plays an old song, half drowned by the wind.",
        "Will watches from the porch.",
        "Sandra laughs, then stops herself, looking at the door as if someone might come in.",
    };
    static const std::array<const char*, 4> lines = {
        "You never told me the end of that story.",
        "There is no end. That's the point of it. Every time you think it's over, somebody else "
        "picks it up and carries it a little further down the road.",
        "I'm not going to argue with you about it.",
        "Fine. Then listen.",
    };
    Script s;
    for (int scene = 0; scene < pages * 2; ++scene) {
        s.blocks.push_back(
            block(BlockKind::SceneHeading, "EXT. RIVER BANK " + std::to_string(scene) + " - DAY"));
        s.blocks.push_back(block(BlockKind::Action, action[scene % 4]));
        for (int k = 0; k < 3; ++k) {
            s.blocks.push_back(block(BlockKind::Character, k % 2 ? "WILL" : "EDWARD"));
            if (k == 1) {
                s.blocks.push_back(block(BlockKind::Parenthetical, "(quietly)"));
            }
            s.blocks.push_back(block(BlockKind::Dialogue, std::string(lines[(scene + k) % 4]) +
                                                              " (" + std::to_string(k) + ")"));
        }
        s.blocks.push_back(block(BlockKind::Action, action[(scene + 1) % 4]));
    }
    return s;
}

// About `pages` pages of Urdu, from a few dozen sentences.
Script generated_urdu(int pages) {
    static const std::array<const char*, 12> sentences = {
        "بارش کی رات تھی اور گلی میں کوئی نہیں تھا۔",
        "وہ کھڑکی کے پاس بیٹھی چائے پی رہی تھی اور باہر دیکھ رہی تھی۔",
        "تم نے مجھے کبھی اس کہانی کا انجام نہیں بتایا۔",
        "کہانی کا کوئی انجام نہیں ہوتا، یہی تو اس کی خوبصورتی ہے۔",
        "دروازے پر دستک ہوئی تو سب خاموش ہو گئے۔",
        "میں تم سے اس بارے میں بحث نہیں کروں گا۔",
        "ٹھیک ہے، پھر سنو، میں تمہیں شروع سے سناتا ہوں۔",
        "پرانے گھر کی دیواروں پر بارش کے نشان تھے۔",
        "اس نے آہستہ سے کتاب بند کی اور چراغ بجھا دیا۔",
        "صبح ہونے میں ابھی بہت وقت باقی تھا۔",
        "کیا تمہیں یاد ہے ہم پہلی بار کہاں ملے تھے؟",
        "شہر کی روشنیاں دور سے ستاروں جیسی لگ رہی تھیں۔",
    };
    static const std::array<const char*, 3> names = {"ندیم", "زارا", "امی"};
    Script s;
    s.settings.language = darv::core::Language::Urdu;
    int n = 0;
    for (int scene = 0; scene < pages; ++scene) {
        s.blocks.push_back(block(BlockKind::SceneHeading,
                                 "اندرونی۔ پرانا گھر " + std::to_string(scene) + " ۔ رات"));
        std::string action_text = sentences[n++ % 12];
        action_text += ' ';
        action_text += sentences[n++ % 12];
        s.blocks.push_back(block(BlockKind::Action, std::move(action_text)));
        for (int k = 0; k < 4; ++k) {
            s.blocks.push_back(block(BlockKind::Character, names[(scene + k) % 3]));
            s.blocks.push_back(block(BlockKind::Dialogue, std::string(sentences[n++ % 12]) + " " +
                                                              std::to_string(scene * 4 + k)));
        }
    }
    return s;
}

std::optional<Script> g_script_from_file;

const Script& feature_script() {
    static const Script script = [] {
        if (g_script_from_file) {
            return *g_script_from_file;
        }
#ifdef DARV_HAVE_FOUNTAIN
        std::ifstream in(std::filesystem::path(DARV_CORPUS_DIR) / "fountain/big-fish.fountain");
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            return darv::formats::read_fountain(text.str());
        }
#endif
        return generated_english(60);
    }();
    return script;
}

const FontContext& fonts() {
    static const FontContext f = setup_fonts(std::filesystem::path(DARV_FONTS_DIR));
    return f;
}

void BM_ColdPagination(benchmark::State& state) {
    const Script& script = feature_script();
    std::size_t pages = 0;
    for (auto _ : state) {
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
    const std::uint64_t before = ts.layouts_built();
    std::uint64_t rounds = 0;
    for (auto _ : state) {
        // Type a character, or take it out again, in the middle of the script.
        if (rounds++ % 2 == 0) {
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(text.size() / 2), 'x');
        } else {
            text.erase(text.size() / 2 - 1, 1);
        }
        PaginatedScript p = paginate(ts, script);
        benchmark::DoNotOptimize(p);
    }
    state.counters["reshaped_per_pagination"] =
        static_cast<double>(ts.layouts_built() - before) / static_cast<double>(rounds);
}

void BM_ColdUrduPagination(benchmark::State& state) {
    static const Script script = generated_urdu(200);
    std::size_t pages = 0;
    for (auto _ : state) {
        Typesetter ts(fonts(), default_font_settings());
        ts.set_worker_threads(static_cast<unsigned>(state.range(0)));
        PaginatedScript p = paginate(ts, script);
        pages = p.pages.size();
        benchmark::DoNotOptimize(p);
    }
    state.counters["pages"] = static_cast<double>(pages);
}

BENCHMARK(BM_ColdPagination)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WarmRepaginationAfterTyping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdUrduPagination)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && argv[1][0] != '-') {
        std::ifstream in(argv[1]);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
#ifdef DARV_HAVE_FOUNTAIN
        g_script_from_file = darv::formats::read_fountain(text.str());
#else
        // Without the Fountain reader, every non-empty line becomes an action block.
        Script s;
        for (std::string line; std::getline(text, line);) {
            if (!line.empty()) {
                s.blocks.push_back(block(BlockKind::Action, line));
            }
        }
        g_script_from_file = std::move(s);
#endif
        for (int i = 1; i + 1 < argc; ++i) {
            argv[i] = argv[i + 1];
        }
        --argc;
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
