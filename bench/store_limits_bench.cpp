// Opening ".darv" files made to be expensive: how long a load with the text limit the program
// uses (16 MB) takes to refuse or read each, and the memory it takes at its peak, beside a load
// without limits (what reading the file whole costs) where that is affordable.
//
//   store_limits_bench [scale]
//
// The files are made by SQLite itself in a temporary folder and removed afterwards; `scale`
// (default 1) multiplies their sizes. Each load runs in a child process of its own, so that its
// high-water mark is its own.

#include "support/peak_memory.h"

#include <darv/store/document.h>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using darv::store::LoadLimits;

constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
constexpr LoadLimits program_limits{.text_bytes = 16 * mebibyte};

double g_scale = 1.0;

std::uint64_t scaled(double value) {
    return static_cast<std::uint64_t>(value * g_scale);
}

bool run(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        return false;
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", file.c_str(), error ? error : "?");
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// A saved one-block document, then rows added by SQL.
bool make_document(const fs::path& file, const std::string& sql) {
    darv::core::Script script;
    darv::core::Block block;
    block.text = "INT. ARCHIVE - NIGHT";
    script.blocks.push_back(block);
    return darv::store::save_document(file, script).has_value() &&
           run(file,
               "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;" + sql + "COMMIT;");
}

// Text of n bytes, made by SQLite.
std::string text_of(std::uint64_t bytes) {
    return "substr(hex(zeroblob(" + std::to_string(bytes / 2 + 1) + ")), 1, " +
           std::to_string(bytes) + ")";
}

std::string blocks_of(std::uint64_t count, std::uint64_t bytes) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(count) + ") INSERT INTO blocks SELECT i, 'action', " + text_of(bytes) +
           ", '', 0, 0 FROM n;";
}

struct Figures {
    double seconds = 0;
    std::size_t peak = 0;
    bool loaded = false;
    char error[96] = {};
    bool measured = false;
};

Figures load_in_child(const fs::path& file, const LoadLimits& limits) {
    return darv::bench::in_child_process<Figures>([&] {
        Figures figures;
        const darv::bench::PeakMemory peak;
        figures.measured = peak.is_measured();
        const auto start = std::chrono::steady_clock::now();
        const auto loaded = darv::store::load_document(file, limits);
        figures.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        figures.peak = peak.bytes();
        figures.loaded = loaded.has_value();
        if (!loaded)
            std::snprintf(figures.error, sizeof figures.error, "%s",
                          loaded.error().message().c_str());
        return figures;
    });
}

struct Input {
    std::string name;
    std::function<std::string()> sql;
    bool load_whole_too; // affordable to load without limits, for comparison
};

void report(const std::string& name, const char* how, std::uintmax_t file, const Figures& f) {
    if (!f.measured) {
        std::printf("%-34s %-9s not measured\n", name.c_str(), how);
        return;
    }
    std::printf("%-34s %-9s %10.1f MB %9.3f s %10.1f MB  %s\n", name.c_str(), how,
                static_cast<double>(file) / mebibyte, f.seconds,
                static_cast<double>(f.peak) / mebibyte, f.loaded ? "loaded" : f.error);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        g_scale = std::strtod(argv[1], nullptr);
    const fs::path folder =
        fs::temp_directory_path() / ("darv-store-limits-" + std::to_string(getpid()));
    fs::create_directories(folder);

    const std::vector<Input> inputs = {
        {"one block of 256 MB",
         [] { return "UPDATE blocks SET text = " + text_of(scaled(256 * mebibyte)) + ";"; }, false},
        {"128 MB of 1 KB blocks", [] { return blocks_of(scaled(128 * 1024), 1024); }, true},
        {"64 MB of notes",
         [] {
             return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(scaled(64 * 1024)) + ") INSERT INTO comments SELECT 0, i, '', " +
                    text_of(1024) + ", 'a', '2024-01-01', 0 FROM n;";
         },
         true},
        {"3 million one-letter blocks", [] { return blocks_of(scaled(3'000'000), 1); }, true},
        {"a feature: 4,000 blocks of 80 B", [] { return blocks_of(4000, 80); }, true},
    };
    std::printf("%-34s %-9s %13s %11s %13s  %s\n", "file", "load", "file size", "time", "peak",
                "outcome");
    for (const Input& input : inputs) {
        const fs::path file = folder / "crafted.darv";
        fs::remove(file);
        if (!make_document(file, input.sql())) {
            std::printf("%-34s could not be made\n", input.name.c_str());
            continue;
        }
        const std::uintmax_t size = fs::file_size(file);
        report(input.name, "limited", size, load_in_child(file, program_limits));
        if (input.load_whole_too)
            report(input.name, "whole", size, load_in_child(file, LoadLimits{}));
        fs::remove(file);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
