// A text field in a real window under Xvfb: xdotool types Urdu through the X key path (key
// events, the platform's text input, the field's own key handling), and the field's value is read
// back from what the field published. The window runs in a child process (this test binary
// again, asked by an environment variable to be the window), so the test can stop it whatever
// happens.

#include "field/text_field.h"
#include "app/startup.h"
#include "kit/palette.h"

#include <darv/ui/runtime.h>
#include <darv/ui/ui.h>

#include <gtest/gtest.h>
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

// FIXME: under Xvfb xdotool's keysym remapping drops most Urdu letters (the field received
// "س یی" for "سلام دنیا"); enabled again once the key path keeps every letter.
TEST(FieldWindow, DISABLED_UrduTypedThroughXdotoolReachesTheField) {
    if (const char* out = std::getenv(child_variable)) {
        // This process is the window: run it and leave without the rest of the test.
        std::_Exit(run_field_window(out));
    }
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed; the real-window test is skipped";
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);

    int number = 560 + int(getpid() % 300);
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    const std::string display = ":" + std::to_string(number);
    Stopper xvfb{spawn({"Xvfb", display, "-screen", "0", "800x400x24", "-nolisten", "tcp"})};
    ASSERT_GT(xvfb.pid, 0);
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(socket)) << "Xvfb did not start";

    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("darv-field-window-" + std::to_string(getpid()) + ".txt");
    std::filesystem::remove(out);
    const std::string old_display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("DISPLAY", display.c_str(), 1);
    setenv(child_variable, out.c_str(), 1);
    // Mesa leaves allocations behind when SDL unloads it; the child's leak report is not ours.
    setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    Stopper window{spawn({exe, "--gtest_also_run_disabled_tests", "--gtest_filter=FieldWindow.DISABLED_UrduTypedThroughXdotoolReachesTheField"})};
    unsetenv(child_variable);
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    ASSERT_GT(window.pid, 0);

    std::string id;
    for (int i = 0; i < 600 && id.empty(); ++i) {
        id = output_of(std::string("xdotool search --onlyvisible --name '") + window_title +
                       "' 2>/dev/null");
        id = id.substr(0, id.find('\n'));
        if (id.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (old_display.empty())
        unsetenv("DISPLAY");
    ASSERT_FALSE(id.empty()) << "no window appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string typed = "سلام دنیا";
    const std::string command = "DISPLAY=" + display + " xdotool windowfocus --sync " + id +
                                " type --delay 60 '" + typed + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::string value;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
        value = read_all(out);
        if (value == typed)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::filesystem::remove(out);
    EXPECT_EQ(value, typed);
}

} // namespace
} // namespace darv::app
