// Saving, loading and adding versions of a feature-length script in a ".darv" file that already
// holds 20 versions. A save is what the background autosave does every 2 seconds.
//
//   store_bench [script.fountain] [benchmark flags]
//
// Without a path the Fountain corpus's "big-fish.fountain" is used when the Fountain reader is
// built, else a generated script of 4,000 blocks.

#include "support/script_argument.h"

#include <darv/store/content_hash.h>
#include <darv/store/document.h>
#include <darv/store/script_image.h>
#include <darv/store/snapshots.h>

#include <benchmark/benchmark.h>

#if __has_include(<darv/formats/fountain.h>)
#include <darv/formats/fountain.h>
#define DARV_BENCH_HAS_FOUNTAIN 1
#endif

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace darv;

// Stays empty when no path is given, which bench_script takes as the request for its default.
std::string g_script_path;

// Builds the script from the block index alone, so every run gets the same content. The nine rows
// repeat in order: 4,000 blocks are 444 whole rounds and four blocks more, ending on a
// parenthetical.
core::Script generated_script(std::size_t blocks) {
    using core::BlockKind;
    static const std::pair<BlockKind, const char*> pattern[] = {
        {BlockKind::SceneHeading, "INT. POLICE STATION - NIGHT"},
        {BlockKind::Action, "The room is quiet but for the hum of a broken fan. Files everywhere, "
                            "stacked on every surface, some older than the building."},
        {BlockKind::Character, "INSPECTOR RAZA"},
        {BlockKind::Parenthetical, "(without looking up)"},
        {BlockKind::Dialogue, "You are late again. The third time this week, and it is Tuesday."},
        {BlockKind::Character, "NADIA"},
        {BlockKind::Dialogue, "The bridge was closed. I came the long way round, past the river."},
        {BlockKind::Action, "He finally looks up. Takes her in. Something has changed."},
        {BlockKind::Transition, "CUT TO:"},
    };
    core::Script script;
    script.title.fields = {{"Title", "A Generated Feature", {}}, {"Author", "Bench", {}}};
    for (std::size_t i = 0; i < blocks; ++i) {
        core::Block block;
        block.kind = pattern[i % std::size(pattern)].first;
        block.text = pattern[i % std::size(pattern)].second;
        // Both action texts are longer than eight characters, so the marked range stays within the
        // text.
        if (block.kind == BlockKind::Action)
            block.marks = {{{0, 8}, {true, false, false}}};
        // Notes and comments are spread at different steps so that most blocks have neither: among
        // 4,000 blocks, 100 carry a note and 42 a comment. Both fall on the same block only at
        // indexes 0 and 3880.
        if (i % 40 == 0)
            block.note = "Check continuity here.";
        if (i % 97 == 0)
            block.comments = {{"", "Tighten this.", "Editor", "2026-12-01", false}};
        script.blocks.push_back(std::move(block));
    }
    // The names match the text of the character blocks above.
    script.profiles = {{"INSPECTOR RAZA", "Fifties, tired."}, {"NADIA", "Twenties, sharp."}};
    return script;
}

// Returns the script and sets source to the path read or to "generated". A file that cannot be
// opened leads to the generated script without a message of its own; the line the fixture prints
// then shows which one was used.
core::Script bench_script(std::string& source) {
    std::string path = g_script_path;
#ifdef DARV_BENCH_HAS_FOUNTAIN
    if (path.empty())
        path = std::string(DARV_CORPUS_DIR) + "/fountain/big-fish.fountain";
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        source = path;
        return formats::read_fountain(text.str());
    }
#else
    if (!path.empty())
        std::fprintf(stderr, "no Fountain reader in this build; ignoring %s\n", path.c_str());
#endif
    source = "generated";
    return generated_script(4000);
}

// A temporary document holding the script and 20 versions (10 named, 10 automatic).
struct Fixture {
    std::filesystem::path dir;
    std::filesystem::path file;
    core::Script script;
    core::Script edited;

    Fixture() {
        std::string source;
        script = bench_script(source);
        // This copy differs from the script only at the end of its last block. BM_AddSnapshot
        // needs the two contents to differ, since a repeated one is not stored.
        edited = script;
        if (!edited.blocks.empty())
            edited.blocks.back().text += " (edited)";
        // The process id in the folder's name keeps two runs at the same time from sharing a
        // document.
        dir = std::filesystem::temp_directory_path() /
              ("darv-store-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        file = dir / "feature.darv";
        // A run that aborts does not reach the destructor, and process ids are reused, so an old
        // file may be here. Removing it makes the document start without versions.
        std::filesystem::remove(file);
        if (!store::save_document(file, script).has_value())
            std::abort();
        for (int i = 0; i < 20; ++i) {
            auto version = script;
            // The suffix, " v0" to " v19", makes each version's content its own, so that none is
            // skipped as a duplicate.
            version.blocks.front().text += " v" + std::to_string(i);
            // Even numbers are named versions and odd ones automatic, ten of each, in turn.
            const auto kind = i % 2 ? store::SnapshotKind::Export : store::SnapshotKind::Named;
            if (!store::add_snapshot(file, version, "Version", 0, kind).has_value())
                std::abort();
        }
        std::fprintf(stderr, "script: %s, %zu blocks, %llu words; file %llu bytes\n",
                     source.c_str(), script.blocks.size(),
                     static_cast<unsigned long long>(version_word_count()),
                     static_cast<unsigned long long>(std::filesystem::file_size(file)));
    }
    // The fixture is a static object, so this runs when the process exits normally. The error code
    // form keeps a failed removal from throwing out of the destructor.
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Takes the count from the first version the store lists instead of counting words here. A
    // failed listing, an empty one or a version without a count gives 0.
    std::uint64_t version_word_count() const {
        auto versions = store::list_snapshots(file, 0);
        return versions.has_value() && !versions->empty() ? versions->front().words.value_or(0) : 0;
    }
};

// Built on the first call, after main has set the path, and shared from then on. The benchmarks
// work on one file, so versions added by one are there for those that run later.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_SaveDocument(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        if (!store::save_document(f.file, f.script).has_value())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_LoadDocument(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        auto document = store::load_document(f.file);
        if (!document.has_value())
            state.SkipWithError("load failed");
        // The document is destroyed at the end of each iteration, so the time includes releasing
        // it.
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

// Alternates two contents so that every call stores (and prunes) a new automatic version.
void BM_AddSnapshot(benchmark::State& state) {
    auto& f = fixture();
    static bool flip = false; // kept across runs so the first call never repeats the last one
    for (auto _ : state) {
        // The first call stores the edited script, the second the plain one, and so on. The
        // library may call this function several times: were flip reset, a run of one iteration
        // would end on the edited script and the next would start with it again.
        flip = !flip;
        auto id = store::add_snapshot(f.file, flip ? f.edited : f.script, "Export", 0,
                                      store::SnapshotKind::Export);
        if (!id.has_value()) {
            state.SkipWithError(id.error().message().c_str());
            break;
        }
        // The result has two layers: the outer one is empty on failure, the inner one when the
        // content was a duplicate and nothing was stored. Either ends the run, as the time would
        // not be that of storing a version.
        if (!id->has_value()) {
            state.SkipWithError("skipped as a duplicate");
            break;
        }
    }
}
BENCHMARK(BM_AddSnapshot)->Unit(benchmark::kMillisecond);

// The cost of a skipped duplicate: hash, one query, no image.
void BM_AddSnapshotDuplicate(benchmark::State& state) {
    auto& f = fixture();
    (void)store::add_snapshot(f.file, f.script, "Export", 0, store::SnapshotKind::Export)
        .has_value();
    // The untimed call above leaves this content as the latest version, whatever BM_AddSnapshot
    // stored last, so that even the first timed call meets a duplicate.
    for (auto _ : state) {
        auto id = store::add_snapshot(f.file, f.script, "Export", 0, store::SnapshotKind::Export);
        // Here a stored version is the error: the call must succeed and return no id.
        if (!id.has_value() || id->has_value())
            state.SkipWithError("duplicate was stored");
    }
}
BENCHMARK(BM_AddSnapshotDuplicate)->Unit(benchmark::kMillisecond);

void BM_ListSnapshots(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(store::list_snapshots(f.file, 0));
}
BENCHMARK(BM_ListSnapshots)->Unit(benchmark::kMillisecond);

// Only the script is passed, not the file, so this can be set beside BM_SaveDocument to see how
// much of a save is making the image.
void BM_ScriptToBlob(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(store::script_to_blob(f.script));
}
BENCHMARK(BM_ScriptToBlob)->Unit(benchmark::kMillisecond);

void BM_VersionContentHash(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(store::version_content_hash(f.script));
}
BENCHMARK(BM_VersionContentHash)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (auto path_argument = darv::bench::take_script_argument(argc, argv))
        g_script_path = *path_argument;
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows, so whatever remains is a mistake. Stopping here
    // comes before any benchmark has built the fixture.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
