#pragma once

// A probe of a real window as a writer feels it: a program started on a private X display with
// its presents logged ("frame presented at <CLOCK_MONOTONIC ns>" on its output), keys sent
// through the X server's test extension one at a time, and for each key the time from its press
// to the program's next present, the presents it caused and its main thread's processor time.
// The same probe runs on the bare SDL window beside the program, so each figure has its floor.

#include "support/x_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace darv::bench {

inline long long monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Nanoseconds the thread `tid` of `pid` has spent on a processor.
inline long long thread_cpu_ns(pid_t pid, pid_t tid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) +
                     "/schedstat");
    long long ns = -1;
    in >> ns;
    return ns;
}

// Processor time of every thread of `pid` but `except` (llvmpipe's rasterizers, the job
// threads).
inline long long other_threads_cpu_ns(pid_t pid, pid_t except) {
    long long total = 0;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const pid_t tid = pid_t(std::atoi(entry.path().filename().c_str()));
        if (tid != except)
            total += std::max(0LL, thread_cpu_ns(pid, tid));
    }
    return total;
}

inline double load_average() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

inline double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// A program in its own process, its output read on a thread for the lines it logs.
class WatchedProgram {
public:
    WatchedProgram(const std::vector<std::string>& argv) {
        int out[2];
        if (pipe(out) != 0)
            return;
        m_pid = spawn(argv, out[1]);
        close(out[1]);
        m_reader = std::thread([this, fd = out[0]] { read_output(fd); });
    }
    ~WatchedProgram() {
        if (m_pid > 0)
            end(m_pid);
        if (m_reader.joinable())
            m_reader.join();
    }
    WatchedProgram(const WatchedProgram&) = delete;
    WatchedProgram& operator=(const WatchedProgram&) = delete;

    pid_t pid() const { return m_pid; }
    bool wait_for_line(const std::string& text, std::chrono::seconds limit) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] {
            return m_output.find(text) != std::string::npos || m_ended;
        }) && m_output.find(text) != std::string::npos;
    }
    // Presents logged so far, each at its monotonic time.
    std::vector<long long> presents() {
        std::lock_guard lock(m_mutex);
        return m_presents;
    }
    // Frames the program drew and did not present, for they showed nothing new.
    std::size_t frames_not_presented() {
        std::lock_guard lock(m_mutex);
        return m_not_presented;
    }
    // The first present at or after `since`, waiting up to `limit` for it.
    std::optional<long long> present_after(long long since, std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        std::optional<long long> found;
        m_changed.wait_for(lock, limit, [&] {
            for (long long at : m_presents)
                if (at >= since) {
                    found = at;
                    return true;
                }
            return m_ended;
        });
        return found;
    }

private:
    void read_output(int fd) {
        std::string pending;
        char buffer[4096];
        while (true) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            std::lock_guard lock(m_mutex);
            pending.append(buffer, std::size_t(n));
            std::size_t line_end;
            while ((line_end = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, line_end);
                pending.erase(0, line_end + 1);
                const std::string mark = "frame presented at ";
                if (const std::size_t at = line.find(mark); at != std::string::npos)
                    m_presents.push_back(std::atoll(line.c_str() + at + mark.size()));
                else if (line.find("frame not presented") != std::string::npos)
                    ++m_not_presented;
                else if (m_output.size() < (1 << 20))
                    m_output += line + "\n";
            }
            m_changed.notify_all();
        }
        close(fd);
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }

    pid_t m_pid = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_output;
    std::vector<long long> m_presents;
    std::size_t m_not_presented = 0;
    bool m_ended = false;
};

// Keys sent through the X server as a keyboard sends them.
class Typist {
public:
    explicit Typist(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}
    ~Typist() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;
    bool is_open() const { return m_display != nullptr; }

    // Presses the key of a keysym name ("a", "space", "Return"); answers the press's time.
    long long press(const char* keysym) {
        const KeyCode code = code_of(keysym);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XFlush(m_display);
        return monotonic_ns();
    }
    void release(const char* keysym) {
        XTestFakeKeyEvent(m_display, code_of(keysym), False, 0);
        XFlush(m_display);
    }
    // Moves the pointer to a point of the screen; answers the move's time.
    long long move_pointer(int x, int y) {
        XTestFakeMotionEvent(m_display, -1, x, y, 0);
        XFlush(m_display);
        return monotonic_ns();
    }
    // One step of the wheel, down or up (buttons 5 and 4); answers the step's time.
    long long wheel(bool down) {
        const unsigned button = down ? 5 : 4;
        XTestFakeButtonEvent(m_display, button, True, 0);
        XTestFakeButtonEvent(m_display, button, False, 0);
        XFlush(m_display);
        return monotonic_ns();
    }

private:
    KeyCode code_of(const char* keysym) {
        return XKeysymToKeycode(m_display, XStringToKeysym(keysym));
    }
    ::Display* m_display;
};

// What a run of keys cost one window.
struct KeyFigures {
    std::vector<double> to_frame_ms; // press to the next present, for keys that presented
    std::vector<double> letter_cpu_ms;
    std::vector<double> enter_cpu_ms;
    double other_threads_ms = 0;
    std::size_t keys = 0;
    std::size_t presents = 0;
    std::size_t frames_not_presented = 0;
    std::size_t keys_without_frame = 0;
};

// Types `keys` (keysym names) into the program at a quick typist's pace, `gap` from one press
// to the next (longer when a key's frame is late), each released halfway.
inline void type_keys(WatchedProgram& program, Typist& typist, const std::vector<const char*>& keys,
                      std::chrono::milliseconds gap, KeyFigures& out) {
    const pid_t pid = program.pid();
    const std::size_t presents_before = program.presents().size();
    const std::size_t skipped_before = program.frames_not_presented();
    const long long others_before = other_threads_cpu_ns(pid, pid);
    for (const char* key : keys) {
        const long long cpu_before = thread_cpu_ns(pid, pid);
        const long long pressed = typist.press(key);
        // A slow frame holds the next key back: the figure is the frame's, not a queue's.
        const std::optional<long long> shown =
            program.present_after(pressed, std::chrono::milliseconds(1000));
        if (shown)
            out.to_frame_ms.push_back(double(*shown - pressed) / 1e6);
        else
            ++out.keys_without_frame;
        const long long release_at = pressed + std::chrono::nanoseconds(gap / 2).count();
        if (monotonic_ns() < release_at)
            std::this_thread::sleep_for(std::chrono::nanoseconds(release_at - monotonic_ns()));
        typist.release(key);
        const long long next_at = pressed + std::chrono::nanoseconds(gap).count();
        if (monotonic_ns() < next_at)
            std::this_thread::sleep_for(std::chrono::nanoseconds(next_at - monotonic_ns()));
        const double ms = double(thread_cpu_ns(pid, pid) - cpu_before) / 1e6;
        (std::string(key) == "Return" ? out.enter_cpu_ms : out.letter_cpu_ms).push_back(ms);
        ++out.keys;
    }
    // The last key's frame and release are in before the count.
    std::this_thread::sleep_for(gap * 3);
    out.presents += program.presents().size() - presents_before;
    out.frames_not_presented += program.frames_not_presented() - skipped_before;
    out.other_threads_ms += double(other_threads_cpu_ns(pid, pid) - others_before) / 1e6;
}

// Sends `count` inputs to the program `gap` apart, `send(i)` sending the i-th and answering
// when it went, and counts each as a key: its time to the next present and the main thread's
// time until the next input (as a letter).
// An input that changes nothing on screen presents nothing: it waits for its frame only until
// the next input is due.
template <class Send>
void drive_inputs(WatchedProgram& program, std::size_t count, Send send,
                  std::chrono::milliseconds gap, KeyFigures& out) {
    const pid_t pid = program.pid();
    const std::size_t presents_before = program.presents().size();
    const std::size_t skipped_before = program.frames_not_presented();
    const long long others_before = other_threads_cpu_ns(pid, pid);
    for (std::size_t i = 0; i < count; ++i) {
        const long long cpu_before = thread_cpu_ns(pid, pid);
        const long long sent = send(i);
        const std::optional<long long> shown = program.present_after(sent, gap);
        if (shown)
            out.to_frame_ms.push_back(double(*shown - sent) / 1e6);
        else
            ++out.keys_without_frame;
        const long long next_at = sent + std::chrono::nanoseconds(gap).count();
        if (monotonic_ns() < next_at)
            std::this_thread::sleep_for(std::chrono::nanoseconds(next_at - monotonic_ns()));
        out.letter_cpu_ms.push_back(double(thread_cpu_ns(pid, pid) - cpu_before) / 1e6);
        ++out.keys;
    }
    std::this_thread::sleep_for(gap * 3);
    out.presents += program.presents().size() - presents_before;
    out.frames_not_presented += program.frames_not_presented() - skipped_before;
    out.other_threads_ms += double(other_threads_cpu_ns(pid, pid) - others_before) / 1e6;
}

// Keysym names of a line of text, Return where it has "\n".
inline std::vector<const char*> keysyms_of(const std::string& text) {
    static const char* letters[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                      "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                      "s", "t", "u", "v", "w", "x", "y", "z"};
    std::vector<const char*> out;
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            out.push_back(letters[c - 'a']);
        else if (c == '\n')
            out.push_back("Return");
        else
            out.push_back("space");
    }
    return out;
}

} // namespace darv::bench
