// Speed of the updater's local work: hashing a downloaded installer in 8192-byte chunks (an
// installer of tens of megabytes must verify in well under a second, without being held in
// memory) and reading a release manifest.

#include "updates/installer.h"
#include "updates/release_check.h"

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace darv::app::updates;

void BM_HashInstaller(benchmark::State& state) {
    fs::path file =
        fs::temp_directory_path() / ("darv-bench-installer-" + std::to_string(::getpid()) + ".exe");
    {
        std::ofstream out(file, std::ios::binary);
        std::string block(1 << 20, 'x');
        for (int64_t i = 0; i < state.range(0); ++i)
            out << block;
    }
    for (auto _ : state) {
        auto digest = file_sha256(file);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * (1 << 20));
    fs::remove(file);
}
BENCHMARK(BM_HashInstaller)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_CheckManifest(benchmark::State& state) {
    std::string body = R"({"version": "0.3.0", "windows": "https://darv.app/d/setup-0.3.0.exe",)"
                       R"( "sha256": {"windows": ")" +
                       std::string(64, 'a') + R"("}, "notes": [)";
    for (int i = 0; i < 200; ++i)
        body += std::string(i ? "," : "") + R"({"line": "Fixed \u00e9 and more", "n": )" +
                std::to_string(i) + "}";
    body += "]}";
    for (auto _ : state) {
        auto answer = check_manifest(body, "https://darv.app/downloads/darv/latest.json");
        benchmark::DoNotOptimize(answer);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_CheckManifest);

} // namespace

DARV_BENCHMARK_MAIN();
