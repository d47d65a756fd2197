// The screens in the real window as a writer feels them: the Release program on a private X
// display with Big Fish (190 scenes) named on its command line, and the bare SDL window of
// bench/support beside it in the same run, on the same display and renderer, taking the same
// inputs and presenting a frame for each. Four screens:
//   - the command bar filtering the scenes as a query is typed into it, a letter at a time;
//   - the index-card board under a pointer that crosses its cards;
//   - the board scrolled a wheel step at a time, down and back up;
//   - the report scrolled a wheel step at a time;
//   - the report open while a writing sprint runs, rebuilt by the sprint's tick every second.
// For each: input → frame (the time from the input's arrival at the X server to the program's
// next present, counted after SDL_RenderPresent returns), median and 90th percentile, and the
// main thread's time on a processor for each input (everything the input cost the window:
// update, view, layout, painting, upload and present); presents per input; the load.
// Goal: each input within one frame's budget, 8 ms of main thread.
//
// Figures (Release, the 8-core shared VM at load 15 to 22 with five other helpers building,
// Mesa llvmpipe; main thread per input median (p90), input → frame median against the bare
// window's in the same run):
//   before: command bar 11.9 ms (23.2), 33.6 against 10.4 ms; board pointer 10.2 (18.0), 34.1
//   against 11.8; board wheel 16.3 (25.7), 41.0 against 12.6; report wheel 16.3 (49.4), 32.2
//   against 12.9, 1.26 presents a step (the caret's blink, under the board and the report,
//   rebuilt and laid out the whole window twice a second);
//   after the blink stopped under them, the board's rows became lazy parts kept by row, its
//   pointer moves sent nothing without a drag and only the built cards' lengths were counted:
//   board pointer 6.1 (11.7), 28.3 against 10.9; board wheel 12.2 (19.2), 32.0 against 11.1;
//   report wheel 10.5 (13.6), 27.2 against 11.7, 1.00 presents a step. The same build again at
//   load 8 to 10: command bar 10.8 (25.6), 23.8 against 9.5; board pointer 4.9 (12.7), 24.0
//   against 7.9; board wheel 13.2 (17.1), 28.4 against 9.0; report wheel 9.0 (10.9), 23.5
//   against 8.8.
// Where the rest went (perf, main thread): a wheel step repainted the whole scrolled area
// (painting 47 %: the cards' rounded boxes and shadows 22 %, their text 15 %; the upload 10 %),
// laying out the rows that come into the margin 7 %; the command bar lays out all of its 60
// rows for each letter (22 %: their texts are new with each query's highlights) and repaints
// its sheet, shadow included (36 %).
// Then the command bar built only the rows near its list's offset, and a scrolled part of the
// frame moved its pixels and painted only what they do not hold (and a page hidden under the
// board no longer made every box painted there grow to the whole page and the rail). Main thread
// median (p90), input → frame against the bare window, before at load 8 to 11, after at 7.6 to 9.3:
//   command bar 12.8 (24.1) → 8.9 (15.0) (10.2 (16.5) again at load 4.6), 16.5 against 9.7 →
//   10.4 against 8.6; board pointer 7.2 (13.6) → 4.1 (9.4), 14.2 against 9.8 → 7.0 against 7.6;
//   board wheel 11.2 (15.2) → 10.1 (16.0) (9.4 (11.7) at load 4.4), 12.2 against 9.2 → 11.4
//   against 8.1; report wheel 7.5 (9.9) → 5.9 (9.4), 6.4 against 9.1 → 6.3 against 7.4.
// What is left (perf, main thread): in the command bar, painting 46 % (the sheet's rounded body
// and shadow are painted whole for any change in them, and the dimmed backdrop where the sheet's
// height changes) and the layout 22 % (the rows near the offset 9 %); on a board wheel step, the
// whole window's view and layout for the scroll message, and the rows of cards the clip cuts at
// the top and bottom, painted whole as rounded boxes cut by a clip must be.
// Then the board built its rows for the scroll taken down to a stretch of three rows, and a
// wheel step within a stretch kept the window's tree (the scrollable moves it; no view or layout):
// board wheel, main thread median (p90), old and new program one after the other in one run:
// 10.9 (17.0) → 10.8 (19.9) and 11.3 (17.2) → 9.5 (15.5) at load 19.6 to 20.9; 14.0 (21.4) →
// 8.2 (12.9) at load 22 to 24. What is left on a step (perf, main thread): painting 44 % (pixman
// 26 %, cairo 18 %: the cards the strip coming in cuts, the moved pixels), the tree's walks for
// the events, the pointer's shape and the overlays 11 %, and a whole view where the card under
// the pointer changes (its hover) or the scroll enters another stretch.

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>

// After the benchmark library: Xlib's macros (None, Bool, Status) would reach into it.
#include "support/fresh_home.h"
#include "support/window_probe.h"
#include "support/x_display.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace darv::bench;

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// The window of `pid`, focused; answers its top left corner on the screen.
std::array<int, 2> focus_window_of(pid_t pid) {
    const std::string window = output_of("xdotool search --sync --onlyvisible --pid " +
                                         std::to_string(pid) + " 2>/dev/null | head -1");
    if (window.empty())
        return {0, 0};
    const std::string id = window.substr(0, window.find('\n'));
    run("xdotool windowfocus --sync " + id + " >/dev/null 2>&1");
    const std::string shell = output_of("xdotool getwindowgeometry --shell " + id);
    const auto value = [&](const std::string& key) {
        const std::size_t at = shell.find(key + "=");
        return at == std::string::npos ? 0 : std::atoi(shell.c_str() + at + key.size() + 1);
    };
    return {value("X"), value("Y")};
}

// The program measured: this tree's, or the one DARV_BENCH_PROGRAM names (an earlier build, to
// set the two side by side at one load).
const char* program_path() {
    const char* other = std::getenv("DARV_BENCH_PROGRAM");
    return other && *other ? other : DARV_EXECUTABLE;
}

enum class Screen { CommandBar, BoardPointer, BoardWheel, ReportWheel, ReportSprint };

// A query a writer types to find a scene, and the keys that open each screen.
const std::string query = "int bloom house night";

// The inputs of a screen, sent to a window whose top left corner is `origin`.
struct Inputs {
    Screen screen;
    Typist& typist;
    std::array<int, 2> origin;
    std::vector<const char*> keys = keysyms_of(query);

    std::size_t count() const {
        switch (screen) {
        case Screen::CommandBar: return keys.size();
        case Screen::BoardPointer: return 48;
        case Screen::BoardWheel:
        case Screen::ReportWheel: return 40;
        case Screen::ReportSprint: return 0;
        }
        return 0;
    }
    long long send(std::size_t i) {
        switch (screen) {
        case Screen::CommandBar: {
            const long long at = typist.press(keys[i]);
            typist.release(keys[i]);
            return at;
        }
        case Screen::BoardPointer: {
            // Across the first rows of cards and back, about half a card a step, so that most
            // steps change the card under the pointer.
            const int step = int(i % 24);
            const int x = 60 + (step < 12 ? step : 23 - step) * 110;
            const int y = 160 + int(i / 24) * 190 + (step % 3) * 60;
            return typist.move_pointer(origin[0] + x, origin[1] + y);
        }
        case Screen::BoardWheel:
        case Screen::ReportWheel:
            return typist.wheel(i < count() / 2);
        case Screen::ReportSprint: break;
        }
        return 0;
    }
};

// The frames the program presents by itself, `count` of them: the main thread's time from each
// present to the next is one tick's cost (its update, view, layout, painting and present), for
// nothing else reaches the window meanwhile.
void count_ticks(WatchedProgram& program, std::size_t count, KeyFigures& out) {
    const pid_t pid = program.pid();
    const long long others_before = other_threads_cpu_ns(pid, pid);
    std::optional<long long> last = program.present_after(monotonic_ns(), std::chrono::seconds(3));
    if (!last)
        return;
    long long cpu_before = thread_cpu_ns(pid, pid);
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<long long> next =
            program.present_after(*last + 1, std::chrono::milliseconds(2500));
        if (!next) {
            ++out.keys_without_frame;
            break;
        }
        // The frame is on screen; its work is done well before the next tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const long long cpu = thread_cpu_ns(pid, pid);
        out.letter_cpu_ms.push_back(double(cpu - cpu_before) / 1e6);
        cpu_before = cpu;
        last = next;
        ++out.keys;
        ++out.presents;
    }
    out.other_threads_ms += double(other_threads_cpu_ns(pid, pid) - others_before) / 1e6;
}

void report(benchmark::State& state, const std::string& prefix, const KeyFigures& f) {
    state.counters[prefix + "to_frame_median_ms"] = median(f.to_frame_ms);
    state.counters[prefix + "to_frame_p90_ms"] = percentile(f.to_frame_ms, 0.9);
    state.counters[prefix + "main_ms_median"] = median(f.letter_cpu_ms);
    state.counters[prefix + "main_ms_p90"] = percentile(f.letter_cpu_ms, 0.9);
    state.counters[prefix + "presents_per_input"] =
        f.keys ? double(f.presents) / double(f.keys) : 0.0;
    state.counters[prefix + "other_threads_ms_per_input"] =
        f.keys ? f.other_threads_ms / double(f.keys) : 0.0;
}

void BM_WindowScreen(benchmark::State& state, Screen screen) {
    if (!run("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1")) {
        state.SkipWithError("Xvfb or xdotool is not installed");
        return;
    }
    darv::bench::Display display("1400x950x24");
    if (display.name.empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    FreshHome home{"darv-window-screens"};
    setenv("DISPLAY", display.name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("HOME", home.root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home.root / "data").c_str(), 1);
    setenv("SPDLOG_LEVEL", "info", 1);
    setenv("DARV_LOG_PRESENTS", "1", 1);
    const std::filesystem::path script =
        std::filesystem::path(DARV_CORPUS_DIR) / "fountain/big-fish.fountain";
    Typist typist(display.name);
    if (!typist.is_open()) {
        state.SkipWithError("cannot open the display for inputs");
        return;
    }
    const auto gap = std::chrono::milliseconds(150);
    KeyFigures bare_figures, darv_figures;
    for (auto _ : state) {
        {
            WatchedProgram bare({DARV_BARE_WINDOW, "--typing"});
            if (!bare.wait_for_line("first frame shown", std::chrono::seconds(30))) {
                state.SkipWithError("the bare window showed no first frame");
                return;
            }
            Inputs inputs{screen, typist, focus_window_of(bare.pid())};
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            // The bare window presents a frame for each key: the floor of a frame that changes.
            Inputs keyed = inputs;
            if (screen == Screen::ReportSprint)
                keyed.screen = Screen::CommandBar;
            drive_inputs(bare, keyed.count(), [&](std::size_t i) { return keyed.send(i); }, gap,
                         bare_figures);
        }
        {
            WatchedProgram darv({program_path(), script.string()});
            if (!darv.wait_for_line("first frame shown", std::chrono::seconds(120))) {
                state.SkipWithError("the program showed no first frame within two minutes");
                return;
            }
            std::this_thread::sleep_for(std::chrono::seconds(3));
            Inputs inputs{screen, typist, focus_window_of(darv.pid())};
            switch (screen) {
            case Screen::CommandBar: run("xdotool key ctrl+k && sleep 1"); break;
            case Screen::BoardPointer:
            case Screen::BoardWheel:
                run("xdotool key ctrl+shift+b && sleep 1");
                // The wheel turns over the cards.
                typist.move_pointer(inputs.origin[0] + 500, inputs.origin[1] + 400);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                break;
            case Screen::ReportWheel:
                run("xdotool key ctrl+shift+r && sleep 1");
                typist.move_pointer(inputs.origin[0] + 600, inputs.origin[1] + 400);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                break;
            case Screen::ReportSprint:
                // A 25-minute sprint from the command bar, then the report over the pages.
                run("xdotool key ctrl+k && sleep 1 && xdotool type --delay 120 sprint && sleep 1 && "
                    "xdotool key Return && sleep 1 && xdotool key ctrl+shift+r && sleep 2");
                typist.move_pointer(inputs.origin[0] + 600, inputs.origin[1] + 400);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                break;
            }
            if (screen == Screen::ReportSprint)
                count_ticks(darv, 20, darv_figures);
            else
                drive_inputs(darv, inputs.count(), [&](std::size_t i) { return inputs.send(i); },
                             gap, darv_figures);
        }
        state.SetIterationTime(screen == Screen::ReportSprint
                                   ? median(darv_figures.letter_cpu_ms) / 1000
                                   : median(darv_figures.to_frame_ms) / 1000);
    }
    report(state, "", darv_figures);
    report(state, "bare_", bare_figures);
    const double bare = median(bare_figures.to_frame_ms);
    const double program = median(darv_figures.to_frame_ms);
    state.counters["to_frame_over_bare"] = bare > 0 ? program / bare : 0.0;
    state.counters["load_1min"] = load_average();
}

void BM_WindowCommandBarFiltering(benchmark::State& s) { BM_WindowScreen(s, Screen::CommandBar); }
void BM_WindowBoardPointer(benchmark::State& s) { BM_WindowScreen(s, Screen::BoardPointer); }
void BM_WindowBoardWheel(benchmark::State& s) { BM_WindowScreen(s, Screen::BoardWheel); }
void BM_WindowReportWheel(benchmark::State& s) { BM_WindowScreen(s, Screen::ReportWheel); }
// The report's rebuild in the window: main thread per tick (to_frame is not measured: the tick
// comes from the program's own clock).
void BM_WindowReportSprintTick(benchmark::State& s) { BM_WindowScreen(s, Screen::ReportSprint); }
BENCHMARK(BM_WindowCommandBarFiltering)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowBoardPointer)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowBoardWheel)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowReportWheel)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowReportSprintTick)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

DARV_BENCHMARK_MAIN();
