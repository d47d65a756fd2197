// A real start: from exec to the first frame on screen, for the program with the welcome script
// and for a bare SDL window of the same size and renderer (the floor no start can go under),
// measured side by side under one private X display. Goal: the program within 1.3 times the
// bare window. Each process logs "first frame shown" once it has presented its first frame; the
// time is taken from just before the fork to that line, and the process is then ended.
//
// Figures (Release, the 8-core shared VM, Mesa llvmpipe; interleaved starts of the bare window,
// the program before and the program after the first frame stopped waiting for the two pages
// kept ready below the one in view and for the SVG library's start):
//   8 rounds at load 8 to 12, medians: bare 661 ms, before 1643 ms (2.49), after 1488 ms (2.25);
//   12 rounds at load 5 to 6, medians: bare 318 ms, before 696 ms (2.19), after 646 ms (2.03);
//   12 rounds at load 4.5, medians: bare 238 ms, before 528 ms (2.22), after 505 ms (2.13);
//   this benchmark alone at load 4.8: bare 244 ms, program 501 ms (median ratio 2.05).
// Where the rest goes, at load 4 to 7 (debug log and perf): the program's 89 libraries bring
// main 40 to 50 ms later than the bare window's (the bare window with them preloaded is as
// late, and its renderer no slower); the renderer takes 110 to 170 ms longer to make than the
// bare window's while the boot and interface-font threads run beside it (lowering their
// priority did not shorten it: most likely they slow it through the process's memory, which
// they fault in while it maps and relocates llvmpipe); after it the main thread spends about
// 180 ms: the frame surfaces 20, the first view's text and layout 35, and the first frame 125,
// of which creating the page texture (llvmpipe clears its 13.8 MB) is 40 to 60 and compiling
// llvmpipe's shaders at the first present 60 to 100. The bare window draws no texture.
// On this machine every new 4 KiB page costs a fault of several microseconds, so memory first
// written before the first frame (page images, textures, frame surfaces) weighs as much as the
// drawing; set SPDLOG_LEVEL=debug to see each step of a start in the program's log.
//
// With Big Fish named on the command line, to the first frame that shows its first page: before,
// the boot laid out the sample, the first frame showed it, and the file came a job later (load
// 20: 3.87 s against the bare window's 2.21 s beside it); since a short script is read and laid
// out on the boot's thread while the window is made, 10 rounds at load 12 to 13, medians: bare
// 503 ms, program 1144 ms (2.27), the welcome start beside it 1082 ms (2.33 its own bare
// window). The script costs the start about what the welcome script did; the rest is what
// the welcome start spends (above).
//
// The program now presents through the window's own surface, with no OpenGL at all, so the
// bare window with SDL's OpenGL renderer pays llvmpipe's start (a second at load 13) that the
// program does not: each round also starts a bare window presenting through its surface
// ("--surface"), the floor of the way the program presents. Load 13 to 14, Big Fish, medians:
// before the boot's threads started ahead of SDL and the page pictures lay on huge pages,
// program 1822 ms, OpenGL window 1345 (1.36), surface window 261 (6.97); after, 1423 ms, 1149
// (1.24), 231 (6.16); the welcome start 1.07 the OpenGL window, 5.0 the surface window. A start's
// 14,000 first-write page faults became 10,600 and its processor time fell a tenth. Against the
// surface window the rest is the program's own: the whole script laid out before the first
// frame, the page picture at twice the screen's density and its copies, and first writes of
// fresh memory, each several microseconds on this virtual machine.

#include "support/fresh_home.h"
#include "support/x_display.h"

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using darv::bench::Display;
using darv::bench::end;
using darv::bench::spawn;

// What a start waits for: the first frame, or the first frame that shows the named script (the
// first present after the program logged that the script was opened).
enum class Wait { FirstFrame, ScriptShown };

// Seconds from the fork to what `wait` names, or a negative value when it never came.
double start_once(const std::vector<std::string>& argv, Wait wait) {
    darv::bench::FreshHome home{"darv-process-start"};
    setenv("HOME", home.root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home.root / "data").c_str(), 1);
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const auto began = Clock::now();
    const pid_t pid = spawn(argv, out[1]);
    close(out[1]);
    std::string seen;
    double seconds = -1;
    const auto arrived = [&] {
        if (wait == Wait::FirstFrame)
            return seen.find("first frame shown") != std::string::npos;
        const std::size_t opened = seen.find("opened ");
        return opened != std::string::npos &&
               seen.find("frame presented at", opened) != std::string::npos;
    };
    while (Clock::now() - began < std::chrono::seconds(30)) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, std::size_t(n));
        if (arrived()) {
            seconds = std::chrono::duration<double>(Clock::now() - began).count();
            break;
        }
    }
    close(out[0]);
    end(pid);
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_ProcessStart(benchmark::State& state, const std::vector<std::string>& program, Wait wait) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    Display display;
    if (display.name.empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    setenv("DISPLAY", display.name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    if (wait == Wait::ScriptShown)
        setenv("DARV_LOG_PRESENTS", "1", 1);
    else
        unsetenv("DARV_LOG_PRESENTS");
    std::vector<double> programs;
    std::vector<double> bares;
    std::vector<double> surface_bares;
    for (auto _ : state) {
        // Side by side: each program start is paired with bare windows started just before it,
        // one presenting through SDL's OpenGL renderer, one through the window's own surface
        // (the way the program presents on X).
        const double bare = start_once({DARV_BARE_WINDOW}, Wait::FirstFrame);
        const double surface_bare = start_once({DARV_BARE_WINDOW, "--surface"}, Wait::FirstFrame);
        const double started = start_once(program, wait);
        if (bare < 0 || surface_bare < 0 || started < 0) {
            state.SkipWithError("a start showed no first frame within 30 s");
            return;
        }
        state.SetIterationTime(started);
        programs.push_back(started);
        bares.push_back(bare);
        surface_bares.push_back(surface_bare);
    }
    const double program_total = std::accumulate(programs.begin(), programs.end(), 0.0);
    const double bare_total = std::accumulate(bares.begin(), bares.end(), 0.0);
    state.counters["program_ms"] = 1000 * program_total / double(programs.size());
    state.counters["bare_window_ms"] = 1000 * bare_total / double(bares.size());
    state.counters["ratio"] = program_total / bare_total;
    // On a shared machine one start in ten can take twice as long as the others; the medians
    // show what a start usually costs.
    const double program_median = median(programs);
    const double bare_median = median(bares);
    state.counters["program_median_ms"] = 1000 * program_median;
    state.counters["bare_window_median_ms"] = 1000 * bare_median;
    state.counters["median_ratio"] = program_median / bare_median;
    // Against the bare window that presents the way the program does, without llvmpipe's start.
    const double surface_median = median(surface_bares);
    state.counters["surface_window_median_ms"] = 1000 * surface_median;
    state.counters["median_ratio_to_surface_window"] = program_median / surface_median;
    state.counters["load_1min"] = [] {
        std::ifstream in("/proc/loadavg");
        double one = 0;
        in >> one;
        return one;
    }();
}

// The welcome script, as a start without a file shows it.
void BM_ProcessStartToFirstFrame(benchmark::State& state) {
    BM_ProcessStart(state, {DARV_EXECUTABLE}, Wait::FirstFrame);
}
// Big Fish named on the command line, to the first frame that shows its first page.
void BM_ProcessStartWithScriptToFirstPage(benchmark::State& state) {
    BM_ProcessStart(state,
                    {DARV_EXECUTABLE,
                     (std::filesystem::path(DARV_CORPUS_DIR) / "fountain/big-fish.fountain").string()},
                    Wait::ScriptShown);
}
BENCHMARK(BM_ProcessStartToFirstFrame)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessStartWithScriptToFirstPage)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace

DARV_BENCHMARK_MAIN();
