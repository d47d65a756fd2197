// Typing in the real window: the Release program on a private X display, a script open five
// sixths of the way in (Big Fish at page 100 of 120, and Big Fish eight times over at page 833
// of about 1,000), keys sent through the X server 80 ms apart as a quick typist types them,
// letters and now and then an Enter. Beside it in the same run, on the same display and
// renderer, the bare SDL window of bench/support takes the same keys and presents a frame for
// each. For each window:
//   - key → frame: from the key's press to the next present the window logs (the present is
//     counted: the time is taken after SDL_RenderPresent returns), median and 90th percentile;
//   - the main thread's time on a processor for each letter and each Enter (from
//     /proc/<pid>/task/<pid>/schedstat), so it holds everything the key cost the window: the
//     update, the view, layout, painting, upload and present, and whatever timers ran meanwhile;
//     the other threads' time (llvmpipe's rasterizers, the jobs) is reported apart;
//   - presents per key, and the 1-minute load average at the end.
// Goals: main thread ≤ 3 ms a letter and ≤ 5 ms an Enter at page 100 of 120, within 1.2× of
// that at 1,000 pages; key → frame median ≤ the bare window's own + 4 ms.
//
// Earlier figures (main thread per key only, letters typed by xdotool):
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
//
// With the bare window beside it and only changed frames presented (load 37, the machine
// shared with seven builds), page 100 of 120: key → frame median 24.6 ms (p90 44.5) against
// the bare window's 12.1 ms (p90 23.1), 2.0×, 12.6 ms over; main thread 6.9 ms a letter and
// 9.5 ms an Enter (the bare window 1.2 / 0.8); 1.00 present a key, and 0.30 frames a key drawn
// but not presented, that were presented before; llvmpipe's threads 21.6 ms a key (8 for the
// bare window's present).
//
// Presenting only what changed, both ways beside the bare window (one run each, Release):
// through SDL's renderer the frame texture is updated by the boxes that changed, and the
// renderer still composes the page textures and the interface layer over the whole window and
// presents it all; through the window's own surface the frame is composed whole in Cairo and
// only its changed boxes go to X (shared memory).
//   page 100 of 120, renderer (load 16 to 19): key → frame 28.4 ms English (p90 59.0) against
//     the bare window's 12.1, 2.4×, 16.4 ms over; Urdu 31.4 (p90 47.1) against 9.4, 3.3×; main
//     thread 6.5 ms a letter, 13.1 an Enter (Urdu 6.6 / 7.0); llvmpipe's threads 21–23 ms a key.
//     The whole-window composite is the floor there: the bare window pays it for its one box.
//   page 100 of 120, window surface (load 19): 5.3 ms English (p90 11.7) against the bare
//     window's 8.6, 0.62×; Urdu 5.9 (p90 13.3) against 9.4, 0.63×; main thread 6.3 ms a letter,
//     10.0 an Enter (Urdu 6.5 / 8.5); other threads 0.5–1.3 ms a key.
//   page 833 of 1,000, renderer (load 20 to 23): 33.1 ms English (p90 76.8) against 10.5, 3.1×;
//     Urdu 36.0 (p90 73.0) against 10.2, 3.5×; main thread 9.7 / 19.5 (Urdu 10.3 / 21.3).
//   page 833 of 1,000, window surface (load 21): 9.2 ms English (p90 37.8) against 9.8, 0.93×;
//     Urdu 10.7 (p90 42.7) against 9.2, 1.17×; main thread 9.8 / 19.4 (Urdu 10.6 / 20.9).
// A key that changed a page raster repainted and sent the page's whole visible part (a sampled
// picture's tiles were painted again whole). Now a page copied from a picture of its size on
// whole pixels is painted again and sent by the rows the key changed (a letter: one box of
// 55,296 pixels, where the whole visible part of the page went before), and a heading's
// completion reads the headings the script index keeps instead of every block. Main thread per
// key (median, p90 in brackets; 142 letters and 6 Enters each, the old and new program run one
// after the other through the same keys, load 12 to 17):
//   page 100 of 120, English: letter 8.9 (15.0) → 7.0 (12.6) ms, Enter 20.3 → 22.1;
//                    Urdu:    letter 9.6 (15.0) → 7.6 (12.9) ms, Enter 17.7 → 16.1;
//   page 833 of 1,000, English: letter 13.9 (22.5) → 9.5 (17.2) ms, Enter 26.9 → 19.3;
//                      Urdu:    letter 12.6 (19.8) → 8.8 (16.7) ms, Enter 24.7 → 25.1.
// This benchmark after them (window surface, load 7.5 to 7.9): key → frame median (p90) against
// the bare window, main thread letter / Enter:
//   page 100 of 120:   English 4.3 (11.8) against 7.0, 0.61×, 5.5 / 18.1 ms;
//                      Urdu    4.0 (9.7) against 7.8, 0.52×, 5.1 / 8.6 ms;
//   page 833 of 1,000: English 6.9 (14.0) against 9.1, 0.76×, 8.2 / 21.8 ms;
//                      Urdu    7.1 (15.2) against 7.2, 0.98×, 8.0 / 16.9 ms.
// Where the rest of a letter goes (perf, main thread, page 100 of 120, before): painting the
// frame 32 % (the page's box and its shadow 10 %), the tree's layout 14 %, the update 15 %
// (pagination from the edited page 5 %, drawing the changed bands 4.5 %), the view 9 % (the
// rail's rows 7 %), and the timers' refreshes between keys 10 % (each runs the view and
// layout again).
// Then a timer's tick or a background write that changes nothing on screen (the caret's blink
// while the writer types, the autosave's tick and its finished write) keeps the window's tree
// and draws no frame; the rail's scene list reads its headings and labels from the script index;
// the tab strip counts the characters from the cues' names kept with each edit, the cast being
// collected only for its own tab (a letter in a speech collected the whole cast again); a cue's
// completion keeps its ranked names while only that cue changes; and a pagination after an edit
// shares its per-block inputs, columns and flags in chunks. This benchmark after them (window
// surface, load 10 to 12; the earlier figures above at 7.5 to 7.9; in brackets the main thread
// in a run before the cast's count was cut, load 11 to 14): key → frame median (p90) against
// the bare window, main thread letter / Enter:
//   page 100 of 120:   English 2.4 (15.8) against 8.4, 0.29×, 4.9 / 14.8 ms (5.5 / 16.2);
//                      Urdu    3.3 (10.2) against 9.4, 0.35×, 5.1 / 8.0 ms (5.0 / 6.3);
//   page 833 of 1,000: English 3.7 (13.8) against 8.2, 0.45×, 5.5 / 18.2 ms (6.8 / 19.5);
//                      Urdu    6.1 (13.8) against 9.3, 0.66×, 7.2 / 15.2 ms (6.2 / 11.2).
// Where a letter goes at page 833 (perf, main thread, before the cast's count was cut): the
// update 34 % (the key 19 %, its pagination 11 %; the autosave's copy of the whole script, once a
// second, 15 %), the view 16.5 % (the cast's statistics 10.7 %, since cut), the tree's layout
// 10 %, painting the frame 17 %.
// Then a box painted again leaves out the calls a later page picture (copied on whole pixels)
// or opaque fill replaces there, the box cut at the page's edge when no curved call crosses the
// cut; and the recording pass keeps the shadow masks and icon rasters of every call the frame
// holds, painted again or not: the page's shadow mask had been dropped after three frames that
// did not reach it and blurred again for the next that did (about 17 M instructions each).
// Painting over a run of 26 keys at page 100 of 120 (callgrind, FramePainter::paint, start-up
// frames included): 1,344 M → 1,088 M instructions. This benchmark after them (window surface,
// page 100 of 120; the program before in brackets, run just before it, load 8.5 to 10.2):
//   English 4.2 (3.7) against 8.5, 0.49×, 5.0 / 13.5 ms (4.6 / 15.0), load 7.3;
//   Urdu    4.2 (4.7) against 5.3, 0.80×, 4.4 / 7.4 ms (5.2 / 7.6), load 4.9.
// Where a letter still goes (perf, main thread, before): the update 25 % (pagination 8.5 %,
// the page's changed bands 8.6 %), painting 14 %, the tree's layout 11 %, the events' walk of
// the tree 6 %, the view 6 %; an Enter: painting 40 % (fill_quad 12 %, the page picture's
// scaled copy 8.6 %, its texture 5 %), moving the page's rows in its raster 14 %, layout 13 %.
//
// DARV_BENCH_PROGRAM names another build of the program to measure in this tree's place, so an
// earlier and a later build can be run one after the other at one load. The program before and
// after the stop that kept the autosave's copy with the edits, painted only what a key uncovers
// and kept the shadow masks (two interleaved pairs, the machine otherwise idle, load 0.1 to 3.9;
// key to frame median against the bare window's, main thread letter / Enter, before → after):
//   page 100 of 120, English  3.5–3.7 against 3.2–3.3; 4.11–4.12 / 10.4–12.9 → 3.96–4.16 / 9.2–9.7
//   page 833 of 1,000, English 4.2 against 3.1–3.3;     4.59–4.68 / 13.6–14.4 → 4.50–4.59 / 12.0–15.5
//   page 100 of 120, Urdu     3.7–4.1 against 3.1–3.4; 4.32–4.41 / 6.0–6.3 → 3.77–4.16 / 5.4–5.5
//   page 833 of 1,000, Urdu   4.8–5.2 against 3.2–3.3; 5.05–5.46 / 11.2–11.5 → 5.49–5.56 / 11.7–12.8
// Key to frame stays within 2 ms of the bare window's own present everywhere (the goal is 4).

#include "support/benchmark_main.h"
#include <benchmark/benchmark.h>

// After the benchmark library: Xlib's macros (None, Bool, Status) would reach into it.
#include "support/fresh_home.h"
#include "support/window_probe.h"
#include "support/x_display.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The program measured: this tree's, or the one DARV_BENCH_PROGRAM names (an earlier build, to
// set the two side by side at one load).
const char* program_path() {
    const char* other = std::getenv("DARV_BENCH_PROGRAM");
    return other && *other ? other : DARV_EXECUTABLE;
}

using namespace darv::bench;

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

void focus_window_of(pid_t pid) {
    run("xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
        " 2>/dev/null | head -1 | xargs -r xdotool windowfocus --sync >/dev/null 2>&1");
}

// A corpus script (Big Fish, or the Urdu "Barish ki raat"), its body `times` over under one
// title page.
std::filesystem::path write_script(const std::filesystem::path& folder, int times,
                                   const char* source = "fountain/big-fish.fountain") {
    std::ifstream in(std::filesystem::path(DARV_CORPUS_DIR) / source);
    std::stringstream text;
    text << in.rdbuf();
    const std::string whole = text.str();
    // The title page ends at the first blank line.
    const std::size_t body = whole.find("\n\n");
    std::string out = whole.substr(0, body + 2);
    for (int i = 0; i < times; ++i)
        out += whole.substr(body + 2) + "\n\n";
    const std::filesystem::path path =
        folder / (std::filesystem::path(source).stem().string() + "-" + std::to_string(times) +
                  ".fountain");
    std::ofstream(path) << out;
    return path;
}

// Letters with an Enter after every fifth word: a speech being written.
const std::string typed =
    "the rain keeps falling on\nthe old tin roof and\nnobody in the house sleeps\n";

void report(benchmark::State& state, const std::string& prefix, const KeyFigures& f) {
    state.counters[prefix + "key_to_frame_median_ms"] = median(f.to_frame_ms);
    state.counters[prefix + "key_to_frame_p90_ms"] = percentile(f.to_frame_ms, 0.9);
    state.counters[prefix + "main_ms_per_letter"] = median(f.letter_cpu_ms);
    if (!f.enter_cpu_ms.empty())
        state.counters[prefix + "main_ms_per_enter"] = median(f.enter_cpu_ms);
    state.counters[prefix + "presents_per_key"] =
        f.keys ? double(f.presents) / double(f.keys) : 0.0;
    state.counters[prefix + "unpresented_frames_per_key"] =
        f.keys ? double(f.frames_not_presented) / double(f.keys) : 0.0;
    state.counters[prefix + "keys_without_frame"] = double(f.keys_without_frame);
    state.counters[prefix + "other_threads_ms_per_key"] =
        f.keys ? f.other_threads_ms / double(f.keys) : 0.0;
}

// How the program presents its frames: through the window's own surface (its usual way) or
// through SDL's renderer (DARV_PRESENT=renderer).
enum class Present { WindowSurface, Renderer };

// The program with the script `times` Big Fish long (or `times` Urdu samples long, typed with
// the Urdu keyboard), at page `page`, beside the bare window.
void BM_WindowTyping(benchmark::State& state, int times, int page, bool urdu,
                     Present present = Present::WindowSurface) {
    if (!run("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1")) {
        state.SkipWithError("Xvfb or xdotool is not installed");
        return;
    }
    darv::bench::Display display("1400x950x24");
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
    setenv("DARV_LOG_PRESENTS", "1", 1);
    if (present == Present::Renderer)
        setenv("DARV_PRESENT", "renderer", 1);
    else
        unsetenv("DARV_PRESENT");
    const std::filesystem::path script =
        urdu ? write_script(home.root, times, "urdu/barish-ki-raat.fountain")
             : write_script(home.root, times);
    Typist typist(display.name);
    if (!typist.is_open()) {
        state.SkipWithError("cannot open the display for keys");
        return;
    }
    const std::vector<const char*> keys = keysyms_of(typed);
    const auto gap = std::chrono::milliseconds(80);
    KeyFigures bare_figures, darv_figures;
    for (auto _ : state) {
        {
            WatchedProgram bare({DARV_BARE_WINDOW, "--typing"});
            if (!bare.wait_for_line("first frame shown", std::chrono::seconds(30))) {
                state.SkipWithError("the bare window showed no first frame");
                return;
            }
            focus_window_of(bare.pid());
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            type_keys(bare, typist, keys, gap, bare_figures);
        }
        {
            WatchedProgram darv({program_path(), script.string()});
            if (!darv.wait_for_line("first frame shown", std::chrono::seconds(120))) {
                state.SkipWithError("the program showed no first frame within two minutes");
                return;
            }
            // Let the start settle, then go to the page through the command bar and to the end
            // of a line.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            focus_window_of(darv.pid());
            run("xdotool key ctrl+k && sleep 0.5 && xdotool type --delay 60 p" +
                std::to_string(page) +
                " && sleep 0.3 && xdotool key Return && sleep 2 && xdotool key End && sleep 1" +
                (urdu ? std::string(" && xdotool key ctrl+shift+u && sleep 0.5") : std::string()));
            type_keys(darv, typist, keys, gap, darv_figures);
        }
        state.SetIterationTime(median(darv_figures.to_frame_ms) / 1000);
    }
    report(state, "", darv_figures);
    report(state, "bare_", bare_figures);
    const double bare = median(bare_figures.to_frame_ms);
    const double program = median(darv_figures.to_frame_ms);
    state.counters["key_to_frame_over_bare"] = bare > 0 ? program / bare : 0.0;
    state.counters["key_to_frame_minus_bare_ms"] = program - bare;
    state.counters["load_1min"] = load_average();
}

void BM_WindowTypingAtPage100Of120(benchmark::State& state) {
    BM_WindowTyping(state, 1, 100, false);
}
void BM_WindowTypingAtPage833Of1000(benchmark::State& state) {
    BM_WindowTyping(state, 8, 833, false);
}
// The Urdu sample is two pages: 60 and 500 of them are about 120 and 1,000 pages.
void BM_UrduWindowTypingAtPage100Of120(benchmark::State& state) {
    BM_WindowTyping(state, 60, 100, true);
}
void BM_UrduWindowTypingAtPage833Of1000(benchmark::State& state) {
    BM_WindowTyping(state, 500, 833, true);
}
// The same through SDL's renderer: the frame texture updated by the boxes that changed, the
// renderer still composing and presenting the whole window.
void BM_WindowTypingAtPage100Of120ThroughRenderer(benchmark::State& state) {
    BM_WindowTyping(state, 1, 100, false, Present::Renderer);
}
void BM_WindowTypingAtPage833Of1000ThroughRenderer(benchmark::State& state) {
    BM_WindowTyping(state, 8, 833, false, Present::Renderer);
}
void BM_UrduWindowTypingAtPage100Of120ThroughRenderer(benchmark::State& state) {
    BM_WindowTyping(state, 60, 100, true, Present::Renderer);
}
void BM_UrduWindowTypingAtPage833Of1000ThroughRenderer(benchmark::State& state) {
    BM_WindowTyping(state, 500, 833, true, Present::Renderer);
}

} // namespace

BENCHMARK(BM_WindowTypingAtPage100Of120)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowTypingAtPage833Of1000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UrduWindowTypingAtPage100Of120)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UrduWindowTypingAtPage833Of1000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowTypingAtPage100Of120ThroughRenderer)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowTypingAtPage833Of1000ThroughRenderer)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UrduWindowTypingAtPage100Of120ThroughRenderer)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UrduWindowTypingAtPage833Of1000ThroughRenderer)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

DARV_BENCHMARK_MAIN();
