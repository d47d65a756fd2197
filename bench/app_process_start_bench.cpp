// A real start: from exec to the first frame on screen, for the program with the welcome script
// and for a bare SDL window of the same size and renderer (the floor no start can go under),
// measured side by side under one private X display. Goal: the program within 1.3 times the
// bare window. Each process logs "first frame shown" once it has presented its first frame; the
// time is taken from just before the fork to that line, and the process is then ended.
//
// Figures (Release, the 8-core shared VM, Mesa llvmpipe; interleaved starts of the bare window,
// the program before and the program after the shaping workers made their engines side by
// side, the icon waited for the first frame, the frame surfaces lay on huge pages and the
// interface faces were warmed):
//   14 rounds at load 12 to 18, means: bare 964 ms, before 1946 ms (2.02), after 1847 ms (1.92);
//   12 rounds at load 7 to 11, medians: bare 687 ms, before 1471 ms (2.14), after 1320 ms (1.92).
// On this machine every new 4 KiB page costs a fault of several microseconds, so memory first
// written before the first frame (page images, textures, frame surfaces) weighs as much as the
// drawing; set SPDLOG_LEVEL=debug to see each step of a start in the program's log.

#include "support/fresh_home.h"
#include "support/x_display.h"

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
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using darv::bench::Display;
using darv::bench::end;
using darv::bench::spawn;

// Seconds from the fork to the "first frame shown" line, or a negative value when it never came.
double start_once(const std::string& program) {
    darv::bench::FreshHome home{"darv-process-start"};
    setenv("HOME", home.root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home.root / "data").c_str(), 1);
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const auto began = Clock::now();
    const pid_t pid = spawn({program}, out[1]);
    close(out[1]);
    std::string seen;
    double seconds = -1;
    while (Clock::now() - began < std::chrono::seconds(30)) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, std::size_t(n));
        if (seen.find("first frame shown") != std::string::npos) {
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

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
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
    std::vector<double> programs;
    std::vector<double> bares;
    for (auto _ : state) {
        // Side by side: each program start is paired with a bare window started just before it.
        const double bare = start_once(DARV_BARE_WINDOW);
        const double program = start_once(DARV_EXECUTABLE);
        if (bare < 0 || program < 0) {
            state.SkipWithError("a start showed no first frame within 30 s");
            return;
        }
        state.SetIterationTime(program);
        programs.push_back(program);
        bares.push_back(bare);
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
}
BENCHMARK(BM_ProcessStartToFirstFrame)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
