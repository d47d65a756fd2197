// A text field in a real window under Xvfb: xdotool types Urdu through the X key path (key
// events, the platform's text input, the field's own key handling), and the field's value is read
// back from what the field published. The window runs in a child process (this test binary
// again, asked by an environment variable to be the window), so the test can stop it whatever
// happens.

#include "field/text_field.h"
#include "app/startup.h"
#include "kit/palette.h"

#include <darv/core/text.h>
#include <darv/ui/runtime.h>
#include <darv/ui/ui.h>

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace darv::app {
namespace {

constexpr const char* child_variable = "DARV_FIELD_WINDOW_OUT";
constexpr const char* window_title = "Darv field window test";

struct Typed {
    std::string text;
};

struct WindowState {
    std::string text;
    std::filesystem::path out;
};

// The window side: one field that holds the focus from the start; every edit is written out.
int run_field_window(const std::filesystem::path& out) {
    ui::Program<WindowState, Typed> p;
    p.boot = [out] {
        return std::pair{WindowState{"", out}, ui::Task<Typed>::focus("window-field")};
    };
    p.update = [](WindowState& s, Typed t) {
        s.text = std::move(t.text);
        std::ofstream(s.out, std::ios::binary | std::ios::trunc) << s.text;
        return ui::Task<Typed>::none();
    };
    p.view = [](const WindowState& s) -> ui::Element {
        TextField field("", s.text);
        field.id(std::string("window-field"))
            .alignment(field_alignment_for(s.text, false))
            .on_input([](std::string t) { return Typed{std::move(t)}; });
        return ui::container(std::move(field)).padding(20);
    };
    p.title = [](const WindowState&) { return std::string(window_title); };
    p.theme = [](const WindowState&) { return app_theme(); };
    ui::WindowSettings window;
    window.size = {600, 200};
    window.min_size.reset();
    window.exit_on_close_request = true;
    auto result = ui::run(application_settings(fonts_dir(std::nullopt)), window, std::move(p));
    return result.has_value() ? 0 : 1;
}

pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The first line a pipe carries, waiting at most `limit` for it; empty when none came.
std::string read_line(int fd, std::chrono::milliseconds limit) {
    std::string line;
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < give_up) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            give_up - std::chrono::steady_clock::now());
        if (poll(&p, 1, int(std::max<std::int64_t>(left.count(), 0))) <= 0)
            break;
        char c = 0;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return {};
}

// Stops a process at the end of the scope, however the test leaves it.
struct Stopper {
    pid_t pid = -1;
    ~Stopper() {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

TEST(FieldWindow, UrduTypedThroughXdotoolReachesTheField) {
    if (const char* out = std::getenv(child_variable)) {
        // This process is the window: run it and leave without the rest of the test.
        std::_Exit(run_field_window(out));
    }
    if (std::system("{ command -v Xvfb && command -v xdotool && command -v setxkbmap; } >/dev/null "
                    "2>&1") != 0)
        GTEST_SKIP() << "Xvfb, xdotool or setxkbmap is not installed; the real-window test is "
                        "skipped";
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);

    // Xvfb picks a free display itself and writes its number to the pipe, so tests running side
    // by side never race for one.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    Stopper xvfb{spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                        "800x400x24", "-nolisten", "tcp"})};
    close(ready[1]);
    ASSERT_GT(xvfb.pid, 0);
    const std::string number = read_line(ready[0], std::chrono::seconds(20));
    close(ready[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    const std::string display = ":" + number;
    // An Urdu keyboard layout, so xdotool finds every letter on a key of its own instead of
    // remapping a spare key for each, which the window can read after it has changed again.
    ASSERT_EQ(std::system(("setxkbmap -display " + display + " pk").c_str()), 0);

    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("darv-field-window-" + std::to_string(getpid()) + ".txt");
    std::filesystem::remove(out);
    const std::string old_display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("DISPLAY", display.c_str(), 1);
    setenv(child_variable, out.c_str(), 1);
    // Mesa leaves allocations behind when SDL unloads it; the child's leak report is not ours.
    setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    Stopper window{spawn({exe, "--gtest_filter=FieldWindow.UrduTypedThroughXdotoolReachesTheField"})};
    unsetenv(child_variable);
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    if (old_display.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", old_display.c_str(), 1);
    ASSERT_GT(window.pid, 0);

    std::string id;
    for (int i = 0; i < 600 && id.empty(); ++i) {
        id = output_of("DISPLAY=" + display + " xdotool search --onlyvisible --name '" +
                       window_title + "' 2>/dev/null");
        id = id.substr(0, id.find('\n'));
        if (id.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(id.empty()) << "no window appeared";
    // Every letter is sent as its keysym through `xdotool key`, which presses the key the Urdu
    // layout has for it. `xdotool type` does not find non-Latin letters in the layout and binds
    // each to a spare key for a moment instead; a window that reads the key after the binding has
    // changed again sees another letter or none, which a loaded machine makes likely.
    auto press = [&](const std::string& keys) {
        return std::system(("DISPLAY=" + display + " xdotool windowfocus --sync " + id +
                            " key --delay 100 " + keys)
                               .c_str());
    };
    auto keysyms = [](const std::string& text) {
        std::string keys;
        for (std::size_t i = 0; i < text.size();) {
            const core::DecodedChar d = core::decode_utf8(text, i);
            char name[16];
            if (d.code_point == U' ')
                std::snprintf(name, sizeof name, "space");
            else
                std::snprintf(name, sizeof name, "U%04X", unsigned(d.code_point));
            keys += (keys.empty() ? "" : " ") + std::string(name);
            i += d.length;
        }
        return keys;
    };
    // Waits at most a minute for the field to publish `wanted`; what it last published.
    auto published = [&](const std::string& wanted, std::chrono::seconds limit =
                                                        std::chrono::seconds(60)) {
        std::string value;
        const auto give_up = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < give_up) {
            value = read_all(out);
            if (value == wanted)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return value;
    };
    // One letter first, so the typing starts once the window takes keys: letters that reach a
    // window still busy with its first frames arrive together, and the platform's key path
    // then loses some of them.
    std::string probe;
    for (int i = 0; i < 10 && probe.empty(); ++i) {
        ASSERT_EQ(press(keysyms("ا")), 0);
        probe = published("ا", std::chrono::seconds(3));
    }
    ASSERT_FALSE(probe.empty()) << "the window took no key";
    for (std::size_t i = 0; i < probe.size() / std::string("ا").size(); ++i)
        ASSERT_EQ(press("BackSpace"), 0);
    ASSERT_EQ(published(""), "");

    // One letter at a time, each waited for: xdotool types a letter the keyboard lacks by
    // binding it to a spare key for a moment, and a window slow to read its events (a loaded
    // machine, a sanitizer build) would read a later letter's binding for an earlier key.
    const std::string typed = "سلام دنیا";
    std::string value;
    for (std::size_t i = 0; i < typed.size();) {
        const core::DecodedChar d = core::decode_utf8(typed, i);
        i += d.length;
        ASSERT_EQ(press(keysyms(typed.substr(i - d.length, d.length))), 0);
        value = published(typed.substr(0, i));
        if (value != typed.substr(0, i))
            break;
    }
    std::filesystem::remove(out);
    EXPECT_EQ(value, typed);
}

} // namespace
} // namespace darv::app
