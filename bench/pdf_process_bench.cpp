// A whole export as a process, beside the common open-source converter (afterwriting, from npm)
// run on the same files in the same run: five copies of Big Fish whose lower-case letters are
// shifted by one to five places (so that no copy's words are shaped by another's), each opened,
// paginated and written to a PDF file by a fresh process of its own, as each converter run is.
// Reported: wall and processor time (user and system, every thread) per copy for both, and the
// ratios. The peer runs from build/tools/peer (`DARV_BENCH_PEER=1 scripts/setup.sh` installs it
// there); without it only this program's figures are given.
// Goal: this program's whole process within a tenth of the peer's, on a busy machine too.
// Usage: pdf_process_bench [script.fountain] [benchmark options]
//
// Figures (Release, the 8-core shared VM; means per copy):
//   at load 18 to 23, three rounds of the five copies, each copy by the program before, the
//   program after and the peer in turn:
//     before (eight shaping threads whatever the load; every lane read the font files again):
//       wall 1.78 s, processor 0.84 s: 0.248 of the peer's wall time, 0.244 of its processor time;
//     after (shaping threads as the load allows, font files read once, fewer per-run costs):
//       wall 1.71 s, processor 0.60 s: 0.238 and 0.173; peer: wall 7.18 s, processor 3.45 s.
//   at load 8 to 17, the program before and after in turn, each beside the peer (ratios of
//   processor time):
//     before: 0.41 to 0.63 s a copy, 0.146 to 0.179 of the peer's;
//     the heap grown once in huge pages: 0.30 to 0.42 s, 0.113 to 0.127;
//     with lines cut from their run's shaping: 0.36 to 0.40 s, 0.118 to 0.128 (load 15 to 17);
//     peer: 2.6 to 3.4 s.
//   Instructions (callgrind, one process): 1,246 M before, 1,139 M after (HarfBuzz 253 M to
//   114 M); the heap's huge pages save no instructions but 2,800 of the 4,400 page faults
//   (reading the script in one piece 400 more).
//   A line's clusters handed to the PDF a stretch at a time, and the text-layer check read in
//   place: 1,136 M to 1,107 M (the clusters 44 M to 23 M, the check 8 M to 1 M); processor per
//   copy, four rounds of each in turn at load 13 to 22: 0.109 to 0.125 of the peer's before
//   (median 0.119), 0.107 to 0.117 after (median 0.116); the ratio moves by a hundredth from
//   round to round at this load.
// Where a fresh process's time still goes (perf, load 10): the first touch of the 13 MB it
// fills, now zeroing huge pages, about a seventh; loading and linking its 48 libraries (Debian's
// are bound at load) about a sixth with their page faults and address-cache flushes; Pango's
// layout without HarfBuzz a fifth; cairo's show_page, which replays each page into the PDF, a
// quarter of the instructions.
// Of the 1,107 M instructions: Pango's layout 535 M (shaping 246 M, HarfBuzz's share 114 M; line
// breaking 98 M; itemizing 90 M); cairo's show_page 285 M (50 to 75 M of it the analysis replay,
// the rest writing each glyph, 1,000 instructions apiece, and deflating the pages, 42 M); cairo's
// recording of the glyphs 56 M; fontconfig reading the system's configuration for Pango's first
// font map 28 M (the layout uses configurations of its own); the loader 14 M. Each further run
// of pages written on a thread of its own (where the load leaves processors idle) adds 42 M, its
// fonts embedded again and its page of first uses drawn; shaping threads add none.
//   The first configuration a font map is made over made fontconfig's current one (so that
//   Pango's first font map loads no configuration of the system's), a font's underline asked of
//   Pango only for underlined runs (its metrics lay out a sample text in fonts of their own, each
//   new one matched on two threads of Pango's: 27 threads a process before, 23 after), and the
//   colour-glyph questions Pango asks of every glyph answered from the face's tables kept on the
//   thread: 1,107 M to 1,048 M instructions (28 M, 1 M and 30 M). Processor time of one copy,
//   the program before and after in turn, 25 to 30 rounds (load 11 to 22): the medians of each
//   pair's ratio 0.88 and 0.92; beside the peer, three rounds of each in turn (load 12 to 22):
//   0.122 to 0.135 of the peer's processor time before, 0.115 to 0.128 after. What is left is
//   Pango's and cairo's own: of the 1,048 M, Pango's layout 505 M (shaping 217 M, HarfBuzz 114 M
//   of it; line breaking 98 M), cairo's show_page 284 M, its recording of the glyphs 56 M; of the
//   processor time, the kernel a quarter (page faults, address-cache flushes, and the 22 threads
//   Pango starts to match and sort fonts, one pair for each new font pattern: 0.8 ms of
//   processor time a thread on this machine).

#include "support/generated_scripts.h"
#include "support/script_argument.h"

#include <darv/layout/fonts.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>
#include <darv/pdf/pdf_writer.h>

#include <benchmark/benchmark.h>

#if __has_include(<darv/formats/fountain.h>)
#include <darv/formats/fountain.h>
#endif

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace darv;

std::string g_script_path = DARV_CORPUS_DIR "/fountain/big-fish.fountain";
const fs::path g_peer =
    fs::path(DARV_CORPUS_DIR).parent_path() / "build/tools/peer/node_modules/.bin/afterwriting";

// Read in one piece into a string of the file's size, as the program opens a file (a stream
// copied through a string stream grew and copied the text twice, a few hundred page faults of
// a fresh process's own).
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    const auto size = fs::file_size(path, error);
    std::string text(error ? 0 : std::size_t(size), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(in.gcount()));
    return text;
}

// The child's side: opens, paginates and writes one script as the export does.
int export_file(const fs::path& source, const fs::path& target) {
#if __has_include(<darv/formats/fountain.h>)
    layout::Typesetter typesetter(layout::setup_fonts(fs::path(DARV_FONTS_DIR)),
                                  layout::default_font_settings());
    core::Script script = formats::read_fountain(read_file(source));
    layout::PaginatedScript pages = layout::paginate(typesetter, script);
    auto pdf = pdf::write_pdf(pages, pdf::pdf_export_inputs(script, pages, std::nullopt));
    if (!pdf) {
        std::cerr << pdf.error().message() << '\n';
        return 1;
    }
    std::ofstream out(target, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pdf->data()), std::streamsize(pdf->size()));
    return out ? 0 : 1;
#else
    (void)source;
    (void)target;
    std::cerr << "built without the Fountain reader\n";
    return 1;
#endif
}

struct Spent {
    double wall = -1; // seconds; negative when the process failed
    double cpu = 0;   // user and system seconds of the process and its threads
};

// Runs the program to its end, its output dropped.
Spent run(const std::vector<std::string>& argv) {
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
            _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
    if (pid < 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    Spent spent;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        spent.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    spent.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return spent;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

fs::path g_self;

void BM_ExportProcessBesidePeer(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("darv-pdf-process-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string text = read_file(g_script_path);
    std::vector<fs::path> copies;
    for (int shift = 1; shift <= 5; ++shift) {
        copies.push_back(folder / ("copy-" + std::to_string(shift) + ".fountain"));
        std::ofstream(copies.back(), std::ios::binary) << bench::shifted_script(text, shift);
    }
    const bool peer = fs::exists(g_peer);
    std::vector<double> wall, cpu, peer_wall, peer_cpu;
    for (auto _ : state) {
        // Side by side: each copy by this program, then the same copy by the peer.
        double w = 0, c = 0, pw = 0, pc = 0;
        for (const fs::path& copy : copies) {
            const Spent ours = run({g_self.string(), "--export-pdf", copy.string(),
                                    (folder / "ours.pdf").string()});
            if (ours.wall < 0) {
                state.SkipWithError("the export process failed");
                break;
            }
            w += ours.wall;
            c += ours.cpu;
            if (peer) {
                const Spent theirs = run({g_peer.string(), "--source", copy.string(), "--pdf",
                                          (folder / "peer.pdf").string(), "--overwrite"});
                if (theirs.wall < 0) {
                    state.SkipWithError("the peer converter failed");
                    break;
                }
                pw += theirs.wall;
                pc += theirs.cpu;
            }
        }
        wall.push_back(w / double(copies.size()));
        cpu.push_back(c / double(copies.size()));
        peer_wall.push_back(pw / double(copies.size()));
        peer_cpu.push_back(pc / double(copies.size()));
    }
    fs::remove_all(folder);
    double load = 0;
    getloadavg(&load, 1);
    state.counters["load"] = load;
    state.counters["wall_ms_per_copy"] = median(wall) * 1e3;
    state.counters["cpu_ms_per_copy"] = median(cpu) * 1e3;
    if (peer) {
        state.counters["peer_wall_ms_per_copy"] = median(peer_wall) * 1e3;
        state.counters["peer_cpu_ms_per_copy"] = median(peer_cpu) * 1e3;
        std::vector<double> wall_ratio, cpu_ratio;
        for (std::size_t i = 0; i < wall.size(); ++i) {
            wall_ratio.push_back(wall[i] / peer_wall[i]);
            cpu_ratio.push_back(cpu[i] / peer_cpu[i]);
        }
        state.counters["wall_ratio"] = median(wall_ratio);
        state.counters["cpu_ratio"] = median(cpu_ratio);
    }
}
BENCHMARK(BM_ExportProcessBesidePeer)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--export-pdf") == 0)
        return export_file(argv[2], argv[3]);
    g_self = fs::read_symlink("/proc/self/exe");
    if (auto path_argument = darv::bench::take_script_argument(argc, argv))
        g_script_path = *path_argument;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
