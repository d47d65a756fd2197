// Speed of the script-model passes that run on every edit or repagination, over a long
// synthetic script (about 120 pages of scenes, cues and dialogue).

#include "darv/core/diff.h"
#include "darv/core/scene_labels.h"
#include "darv/core/script.h"
#include "darv/core/stats.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace darv::core;

// Builds one deterministic script and times the core passes over it, so runs can be compared with
// each other. Each benchmark prepares its input before its timing loop, which keeps construction
// and editing out of the measured time. The script passes report throughput in blocks, while the
// diff benchmarks compare an old and a new version made from the same text.
Script long_script(std::size_t scenes) {
    static const char* names[] = {"BOB", "ANA", "Bob (V.O.)", "ZARA", "علی"};
    Script s;
    for (std::size_t i = 0; i < scenes; ++i) {
        s.blocks.push_back(
            make_block(BlockKind::SceneHeading, "INT. ROOM " + std::to_string(i % 40) + " - DAY"));
        // Scenes 5, 15, 25 and so on carry an explicit number and the rest have none, so
        // scene_labels meets both cases.
        if (i % 10 == 5) {
            s.blocks.back().scene_number = std::to_string(i);
        }
        s.blocks.push_back(make_block(BlockKind::Action, "Rain taps the window. Nobody moves."));
        for (std::size_t j = 0; j < 6; ++j) {
            // Adding the scene index shifts the starting name: scene 0 opens with BOB, scene 1
            // with ANA. Six cues over five names make the last cue repeat the first.
            s.blocks.push_back(make_block(BlockKind::Character, names[(i + j) % 5]));
            s.blocks.push_back(make_block(
                BlockKind::Dialogue, "I said it before and I will say it again, line " +
                                         std::to_string(j) + " of scene " + std::to_string(i)));
        }
    }
    return s;
}

void BM_ScenePasses(benchmark::State& state) {
    Script s = long_script(std::size_t(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene_labels(s));
        benchmark::DoNotOptimize(continued_flags(s));
        benchmark::DoNotOptimize(script_word_count(s));
    }
    // An item is one block, at 14 per scene, so 200 scenes give 2,800; the three passes together
    // count each block once.
    state.SetItemsProcessed(std::int64_t(state.iterations() * s.blocks.size()));
}
BENCHMARK(BM_ScenePasses)->Arg(200)->Arg(2000);

void BM_CollectCharacters(benchmark::State& state) {
    Script s = long_script(std::size_t(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(collect_characters(s));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * s.blocks.size()));
}
BENCHMARK(BM_CollectCharacters)->Arg(200);

// A few edited blocks in a long script: only the middle is tabled.
void BM_DiffBlocksFewEdits(benchmark::State& state) {
    Script old_script = long_script(200);
    Script new_script = old_script;
    // With 2,800 blocks this edits indices 100, 600, 1100, 1600, 2100 and 2600, leaving 100 equal
    // blocks before the first edit and 199 after the last.
    for (std::size_t i = 100; i < new_script.blocks.size(); i += 500) {
        new_script.blocks[i].text += " (revised)";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(diff_blocks(old_script.blocks, new_script.blocks));
    }
}
BENCHMARK(BM_DiffBlocksFewEdits);

// Everything different above the table limit: the hashed fallback.
void BM_DiffBlocksFallback(benchmark::State& state) {
    Script old_script = long_script(250);
    Script new_script = long_script(250);
    // The added full stop leaves none of the 3,500 new texts equal to any old one.
    for (Block& b : new_script.blocks) {
        b.text += ".";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(diff_blocks(old_script.blocks, new_script.blocks));
        benchmark::DoNotOptimize(changed_block_flags(old_script.blocks, new_script.blocks));
    }
}
BENCHMARK(BM_DiffBlocksFallback);

void BM_DiffWords(benchmark::State& state) {
    std::string old_text;
    std::string new_text;
    for (int i = 0; i < 400; ++i) {
        old_text += "word" + std::to_string(i) + " ";
        // Multiples of 9 change, so word9 becomes word-9; word0 stays the same because -0 is 0,
        // which leaves 44 of 400 words different.
        new_text += "word" + std::to_string(i % 9 == 0 ? -i : i) + " ";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(diff_words(old_text, new_text));
    }
}
BENCHMARK(BM_DiffWords);

} // namespace

BENCHMARK_MAIN();
