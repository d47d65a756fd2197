// Opening crafted files that cost far more to read and lay out than any screenplay, each made
// here in code: how long the main thread is busy at most at one time while the file opens (the
// update that starts the open, the progress ticks and views while its job runs on a thread of its
// own, the update that installs the document or shows the refusal, the view after it and the
// frames that then draw the pages below the view), how long the whole open takes, and the peak of
// resident memory over it.
//
//   app_open_bench [--benchmark_filter=...]
//
// Goals: the longest stall under 100 ms for every file (the window draws a frame at least every
// 100 ms); peak memory within a small multiple of the file's size, or of what the limits let a
// file hold. Counters: stall_ms (and of it install_ms, the update that installs the document, and
// view_ms, the first view of it, and ahead_ms, the longest frame drawing pages ahead after it),
// open_ms, peak_MB (growth of the peak over the process's resident memory before the open),
// file_MB, opened (1 when the file opened, 0 when it was refused), pages (the pages it made).
// In a sanitizer build run with ASAN_OPTIONS=quarantine_size_mb=0, or freed memory stays
// resident in the quarantine; its times are several times those of a release build.

#include "program/boot.h"
#include "program/startup.h"
#include "app/state.h"
#include "program/view.h"
#include "support/fresh_home.h"
#include "support/process_status.h"

#include <darv/core/script.h>
#include <darv/platform/environment.h>
#include <darv/store/document.h>

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

using namespace darv;

namespace {

using Clock = std::chrono::steady_clock;

std::string repeated(std::string_view piece, std::uint64_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::uint64_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// InPage text records of one letter each after the text marker.
std::string inpage_of_records(std::uint64_t bytes) {
    std::string out("\x0D\x00\x00\x00\x00\x00", 6);
    const std::string record("\x02\x00\x00\x00" "a\x0D", 6);
    out.reserve(bytes + record.size());
    while (out.size() < bytes)
        out += record;
    out += std::string("\xFF\xFF\xFF\xFF", 4);
    return out;
}

std::string fdx_of_paragraphs(std::uint64_t count) {
    return "<?xml version=\"1.0\"?><FinalDraft><Content>" +
           repeated("<Paragraph Type=\"Action\"><Text>a</Text></Paragraph>", count) +
           "</Content></FinalDraft>";
}

std::string scenes(std::uint64_t count) {
    std::string out;
    for (std::uint64_t i = 0; i < count; ++i)
        out += "INT. ROOM " + std::to_string(i) +
               " - DAY\n\nShe waits by the window while the rain comes down.\n\nANNA\nNot yet.\n\n";
    return out;
}

using Make = std::function<void(const std::filesystem::path&)>;

struct CraftedFile {
    const char* name;
    const char* file;
    Make make;
};

const CraftedFile crafted[] = {
    {"fountain_one_10MB_word", "word.fountain",
     [](const auto& p) { write_bytes(p, std::string(10 << 20, 'w') + "\n"); }},
    {"fountain_15MB_one_letter_blocks", "letters.fountain",
     [](const auto& p) { write_bytes(p, repeated("a\n\n", (15 << 20) / 3)); }},
    {"fountain_500000_one_letter_blocks", "blocks.fountain",
     [](const auto& p) { write_bytes(p, repeated("a\n\n", 500'000)); }},
    {"fountain_100000_one_letter_blocks_at_limit", "limit.fountain",
     [](const auto& p) { write_bytes(p, repeated("a\n\n", 100'000)); }},
    {"fountain_20000_scenes_real_text", "scenes.fountain",
     [](const auto& p) { write_bytes(p, scenes(20'000)); }},
    // About a thousand pages of ordinary scenes.
    {"fountain_1000_pages", "thousand.fountain",
     [](const auto& p) { write_bytes(p, scenes(8'000)); }},
    {"inpage_15MB_tiny_records", "records.inp",
     [](const auto& p) { write_bytes(p, inpage_of_records(15 << 20)); }},
    {"final_draft_1000000_paragraphs", "paragraphs.fdx",
     [](const auto& p) { write_bytes(p, fdx_of_paragraphs(1'000'000)); }},
    {"final_draft_100000_paragraphs_at_limit", "limit.fdx",
     [](const auto& p) { write_bytes(p, fdx_of_paragraphs(100'000)); }},
    // Three million rows take minutes to write here; a tenth shows the same refusal.
    {"darv_300000_blocks", "blocks.darv",
     [](const auto& p) {
         core::Script script;
         script.blocks.assign(300'000, core::make_block(core::BlockKind::Action, "a"));
         (void)store::save_document(p, script);
     }},
};

app::BootContext context_in(const std::filesystem::path& home,
                            const platform::Environment& environment) {
    app::BootContext context;
    context.environment = &environment;
    context.arguments = {"darv"};
    context.folders = platform::UserFolders{home / "config", home / "data"};
    context.fonts_folder = app::fonts_dir(std::nullopt);
    context.unix_now = 1'800'000'000;
    context.process_id = 77;
    context.available_parallelism = std::thread::hardware_concurrency();
    return context;
}

// Resets the peak of resident memory to what is resident now.
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_OpenCraftedFile(benchmark::State& state) {
    const CraftedFile& file = crafted[state.range(0)];
    state.SetLabel(file.name);
    const platform::FakeEnvironment environment;
    bench::FreshHome home{"darv-open-bench"};
    const std::filesystem::path path = home.root / file.file;
    file.make(path);
    const double file_mb = double(std::filesystem::file_size(path)) / (1 << 20);
    double stall_ms = 0, open_ms = 0, peak_mb = 0, opened = 0, install_ms = 0, view_ms = 0;
    double ahead_ms = 0, pages = 0;
    for (auto _ : state) {
        auto booted = app::boot_app(context_in(home.root, environment));
        app::App& app = booted.first;
        malloc_trim(0);
        const std::size_t resident = bench::resident_bytes();
        reset_peak();

        double longest = 0;
        const auto timed = [&](auto&& work) {
            const auto start = Clock::now();
            auto result = work();
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            return result;
        };
        const auto began = Clock::now();
        app::Task task = timed([&] { return app.update(app::Message::OpenPath{path}); });
        const app::Task::Perform* job = nullptr;
        for (const auto* leaf : task.leaves())
            if (const auto* perform = std::get_if<app::Task::Perform>(leaf))
                job = perform;
        // The job on a thread of its own, as the window's executor runs it; the main thread meanwhile
        // ticks and builds the view as the window would, every 10 ms.
        std::atomic<bool> done{false};
        std::optional<app::Message> result;
        std::thread worker([&] {
            result.emplace(job->job());
            done = true;
        });
        while (!done) {
            timed([&] { return app.update(app::Message::OpenProgressTick{}); });
            timed([&] { return app::app_view(app); });
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        worker.join();
        const double before_install = longest;
        longest = 0;
        timed([&] { return app.update(std::move(*result)); });
        install_ms = longest;
        longest = 0;
        timed([&] { return app::app_view(app); });
        view_ms = longest;
        // The pages below the view, drawn one a frame after the install, as the window's frame
        // subscription asks for them.
        longest = 0;
        for (int frame = 0; app.pages.ahead_limit && frame < 64; ++frame) {
            timed([&] { return app.update(app::Message::DrawPagesAhead{}); });
            timed([&] { return app::app_view(app); });
        }
        ahead_ms = longest;
        longest = std::max({before_install, install_ms, view_ms, ahead_ms});
        open_ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        stall_ms = longest;
        peak_mb = double(bench::status_bytes("VmHWM") - std::min(resident, bench::status_bytes("VmHWM"))) /
                  (1 << 20);
        opened = app.document.document_path == path ? 1 : 0;
        pages = double(app.pages.paginated.pages.size());
    }
    state.counters["stall_ms"] = stall_ms;
    state.counters["open_ms"] = open_ms;
    state.counters["peak_MB"] = peak_mb;
    state.counters["file_MB"] = file_mb;
    state.counters["opened"] = opened;
    state.counters["install_ms"] = install_ms;
    state.counters["view_ms"] = view_ms;
    state.counters["ahead_ms"] = ahead_ms;
    state.counters["pages"] = pages;
}

} // namespace

BENCHMARK(BM_OpenCraftedFile)
    ->DenseRange(0, std::size(crafted) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

DARV_BENCHMARK_MAIN();
