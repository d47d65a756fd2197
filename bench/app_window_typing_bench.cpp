// Typing in the real window: the Release program on a private X display, Big Fish open at page
// 100 of 120, letters typed by xdotool 80 ms apart as a quick typist types them. The figure is
// the main thread's time on a processor for each key (from /proc/<pid>/task/<pid>/schedstat),
// so it holds everything the key cost the window: the update, the view, layout, painting,
// upload and present, and whatever timers ran meanwhile. Goal: 4 ms a key on this kind of
// machine with software OpenGL.
//
// Figures (Release, the 8-core shared VM, Mesa llvmpipe; the program before and after frames
// were painted only where they changed, started in turn):
//   load ~4: before 8.1 to 8.9 ms a key, after 6.6 to 6.7 ms;
//   load 15 to 25: before 9.4 to 11.7 ms, after 6.6 to 8.5 ms.
// The program before and after the pages column built only the pages near the view, the cast
// and places lists were kept through changes that left them alone and the rail's hover layers
// stopped walking their hidden actions for each key, started in turn (the caret lands at the
// end of a scene heading, so each letter also changes a heading):
//   load 3.7 to 5.4: before 6.7 to 7.1 ms a key, after 5.4 to 5.5 ms.
// Where the rest goes (perf, main thread, after): the update 25 % (pagination from the edited
// page 10 %, drawing the changed bands of the page 9 %), the view 14 % (the rail's rows, their
// lengths and heights 11 %), layout and the old tree's teardown 12 %, painting the frame 10 %,
// and the present through Mesa's software OpenGL 14 %, which copies the whole window however
// little of it changed.

#include "support/fresh_home.h"
#include "support/x_display.h"

#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using darv::bench::Display;
using darv::bench::FreshHome;

// Nanoseconds the thread has spent on a processor.
long long cpu_ns(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                     "/schedstat");
    long long ns = -1;
    in >> ns;
    return ns;
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Waits for "first frame shown" on the program's output.
bool first_frame(int out, std::chrono::seconds limit) {
    const auto began = std::chrono::steady_clock::now();
    std::string seen;
    while (std::chrono::steady_clock::now() - began < limit) {
        pollfd p{out, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        seen.append(buffer, std::size_t(n));
        if (seen.find("first frame shown") != std::string::npos)
            return true;
    }
    return false;
}

void BM_WindowTypingAtPage100(benchmark::State& state) {
    if (!run("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1")) {
        state.SkipWithError("Xvfb or xdotool is not installed");
        return;
    }
    Display display("1400x950x24");
    if (display.name.empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    FreshHome home{"darv-window-typing"};
    setenv("DISPLAY", display.name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("HOME", home.root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home.root / "data").c_str(), 1);
    setenv("SPDLOG_LEVEL", "info", 1);
    const std::filesystem::path script = home.root / "big-fish.fountain";
    std::filesystem::copy_file(
        std::filesystem::path(DARV_CORPUS_DIR) / "fountain/big-fish.fountain", script);
    int out[2];
    if (pipe(out) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    const pid_t pid = darv::bench::spawn({DARV_EXECUTABLE, script.string()}, out[1]);
    close(out[1]);
    if (!first_frame(out[0], std::chrono::seconds(60))) {
        close(out[0]);
        darv::bench::end(pid);
        state.SkipWithError("the program showed no first frame within a minute");
        return;
    }
    // Let the start settle, then go to page 100 through the command bar and to a line's end.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::string focus = "xdotool search --pid " + std::to_string(pid) +
                              " 2>/dev/null | head -1 | xargs -r xdotool windowfocus --sync";
    run(focus + " >/dev/null 2>&1");
    run("xdotool key ctrl+k && sleep 0.5 && xdotool type --delay 60 p100 && sleep 0.3 && "
        "xdotool key Return && sleep 1.5 && xdotool key End && sleep 0.5");
    const std::string text = "the rain keeps falling on the old tin roof ";
    double total_ms = 0;
    std::size_t keys = 0;
    for (auto _ : state) {
        const long long before = cpu_ns(pid);
        run("xdotool type --delay 80 '" + text + "'");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const long long after = cpu_ns(pid);
        if (before < 0 || after < before) {
            state.SkipWithError("the program's main thread could not be read");
            break;
        }
        const double ms = double(after - before) / 1e6;
        state.SetIterationTime(ms / 1000 / double(text.size()));
        total_ms += ms;
        keys += text.size();
    }
    close(out[0]);
    darv::bench::end(pid);
    if (keys > 0)
        state.counters["main_thread_ms_per_key"] = total_ms / double(keys);
}
BENCHMARK(BM_WindowTypingAtPage100)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
