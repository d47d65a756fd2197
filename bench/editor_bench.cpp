// Cost of one keystroke in a feature-length script: a typed character, an Enter and an undo.
// Each runs on a generated script of 1,000 and of 4,000 blocks, so growth with the script's
// length shows; with the Fountain reader built, also on a real screenplay (big-fish.fountain from
// the corpus, or the script named as the first argument).
//
//     editor_bench [script.fountain] [benchmark flags]

#include "darv/editor/editor.h"
#include "support/script_argument.h"

#include <benchmark/benchmark.h>

#if __has_include(<darv/formats/fountain.h>)
#include <darv/formats/fountain.h>
#define DARV_BENCH_HAS_FOUNTAIN 1
#endif

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

using namespace darv;
using core::BlockKind;

// Steps run between two rebuilds of the editor, so the script does not grow without end.
constexpr std::size_t batch = 256;

core::Script generated_script(std::size_t blocks) {
    static const char* names[] = {"BOB", "ANA", "ZARA (V.O.)", "علی"};
    core::Script script;
    for (std::size_t i = 0; script.blocks.size() < blocks; ++i) {
        script.blocks.push_back(core::make_block(BlockKind::SceneHeading,
                                                 "INT. ROOM " + std::to_string(i % 40) + " - DAY"));
        script.blocks.push_back(
            core::make_block(BlockKind::Action, "Rain taps the window. Nobody moves for a while."));
        for (std::size_t j = 0; j < 4 && script.blocks.size() < blocks; ++j) {
            script.blocks.push_back(core::make_block(BlockKind::Character, names[(i + j) % 4]));
            script.blocks.push_back(core::make_block(
                BlockKind::Dialogue, "I said it before and I will say it again, line " +
                                         std::to_string(j) + " of scene " + std::to_string(i)));
        }
    }
    script.blocks.resize(blocks, core::make_block(BlockKind::Action));
    return script;
}

std::string corpus_path = std::string(DARV_CORPUS_DIR) + "/fountain/big-fish.fountain";

std::optional<core::Script> corpus_script() {
#ifdef DARV_BENCH_HAS_FOUNTAIN
    std::ifstream file(corpus_path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    return formats::read_fountain(text.str());
#else
    return std::nullopt;
#endif
}

const core::Script& script_for(const benchmark::State& state) {
    static const core::Script small = generated_script(1000);
    static const core::Script large = generated_script(4000);
    static const std::optional<core::Script> corpus = corpus_script();
    switch (state.range(0)) {
    case 1000:
        return small;
    case 4000:
        return large;
    default:
        return *corpus;
    }
}

// The caret in the middle of the script, at the end of a dialogue block.
void place_in_middle(editor::Editor& editor, std::size_t step) {
    const auto& blocks = editor.script().blocks;
    std::size_t b = (blocks.size() / 2 + step * 7) % blocks.size();
    editor.set_caret(b, blocks[b].text.size(), editor::SelectMode::Move);
}

void BM_TypeCharacter(benchmark::State& state) {
    const core::Script& script = script_for(state);
    std::optional<editor::Editor> editor;
    std::size_t i = 0;
    for (auto _ : state) {
        if (i % batch == 0) {
            state.PauseTiming();
            editor.emplace(core::Script(script));
            place_in_middle(*editor, i);
            state.ResumeTiming();
        }
        editor->type_text("a");
        ++i;
    }
    state.SetLabel(std::to_string(script.blocks.size()) + " blocks");
}

void BM_Enter(benchmark::State& state) {
    const core::Script& script = script_for(state);
    std::optional<editor::Editor> editor;
    std::size_t i = 0;
    for (auto _ : state) {
        if (i % batch == 0) {
            state.PauseTiming();
            editor.emplace(core::Script(script));
            place_in_middle(*editor, i);
            state.ResumeTiming();
        }
        editor->enter();
        ++i;
    }
    state.SetLabel(std::to_string(script.blocks.size()) + " blocks");
}

void BM_Undo(benchmark::State& state) {
    const core::Script& script = script_for(state);
    std::optional<editor::Editor> editor;
    std::size_t i = 0;
    for (auto _ : state) {
        if (i % batch == 0) {
            // A batch of separate typing steps to undo one by one.
            state.PauseTiming();
            editor.emplace(core::Script(script));
            for (std::size_t k = 0; k < batch; ++k) {
                place_in_middle(*editor, k);
                editor->type_text("a");
            }
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(editor->undo());
        ++i;
    }
    state.SetLabel(std::to_string(script.blocks.size()) + " blocks");
}

void sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(1000)->Arg(4000);
    if (corpus_script()) {
        bench->Arg(0);
    }
}

BENCHMARK(BM_TypeCharacter)->Apply(sizes);
BENCHMARK(BM_Enter)->Apply(sizes);
BENCHMARK(BM_Undo)->Apply(sizes);

} // namespace

int main(int argc, char** argv) {
    if (auto path_argument = darv::bench::take_script_argument(argc, argv))
        corpus_path = *path_argument;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
