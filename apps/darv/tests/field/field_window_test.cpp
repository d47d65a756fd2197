// A text field in a real window under Xvfb: xdotool types Urdu through the X key path (key
// events, the platform's text input, the field's own key handling), and the field's value is read
// back from what the field published. The window runs in a child process (this test binary
// again, asked by an environment variable to be the window), so the test can stop it whatever
// happens.

#include "field/text_field.h"
#include "program/startup.h"
#include "kit/palette.h"
#include "../app/private_display.h"

#include <darv/core/text.h>
#include <darv/ui/runtime.h>
#include <darv/ui/ui.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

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

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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

    testing::PrivateDisplay server(800, 400);
    ASSERT_TRUE(server.is_running()) << "Xvfb did not start";
    const std::string& display = server.name();
    // An Urdu keyboard layout, so xdotool finds every letter on a key of its own instead of
    // remapping a spare key for each, which the window can read after it has changed again.
    ASSERT_EQ(std::system(("setxkbmap -display " + display + " pk").c_str()), 0);
    // It holds only on a server that does not reset when setxkbmap, its only client, leaves.
    ASSERT_NE(
        testing::output_of("setxkbmap -display " + display + " -query").find("layout:     pk"),
        std::string::npos)
        << "the display forgot the Urdu layout";

    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("darv-field-window-" + std::to_string(getpid()) + ".txt");
    std::filesystem::remove(out);
    const std::string old_display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("DISPLAY", display.c_str(), 1);
    setenv(child_variable, out.c_str(), 1);
    // Mesa leaves allocations behind when SDL unloads it; the child's leak report is not ours.
    setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    testing::ChildGuard window{
        testing::spawn({exe, "--gtest_filter=FieldWindow.UrduTypedThroughXdotoolReachesTheField"}),
        SIGTERM};
    unsetenv(child_variable);
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    if (old_display.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", old_display.c_str(), 1);
    ASSERT_GT(window.pid, 0);

    // A sanitizer build on a loaded machine takes a while to get to its first frame.
    std::string why;
    const std::string id =
        testing::wait_for_window(display, window, std::chrono::seconds(150), why);
    ASSERT_FALSE(id.empty()) << why;
    // Every letter is sent as its keysym through `xdotool key`, which presses the key the Urdu
    // layout has for it. `xdotool type` does not find non-Latin letters in the layout and binds
    // each to a spare key for a moment instead; a window that reads the key after the binding has
    // changed again sees another letter or none, which a loaded machine makes likely.
    auto press = [&](const std::string& keys) {
        return std::system(("DISPLAY=" + display + " timeout -k 2 60 xdotool windowfocus --sync " +
                            id + " key --delay 100 " + keys)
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
    // A press that never arrives at all (the server lost it under load: nothing reached the
    // window) is pressed again, at most twice; a letter that then arrives twice fails the test.
    std::string value;
    for (std::size_t i = 0; i < typed.size();) {
        const core::DecodedChar d = core::decode_utf8(typed, i);
        const std::string before = typed.substr(0, i);
        i += d.length;
        for (int attempt = 0; attempt < 3; ++attempt) {
            ASSERT_EQ(press(keysyms(typed.substr(i - d.length, d.length))), 0);
            value = published(typed.substr(0, i), std::chrono::seconds(20));
            if (value != before)
                break;
        }
        if (value != typed.substr(0, i))
            break;
    }
    std::filesystem::remove(out);
    EXPECT_EQ(value, typed);
}

} // namespace
} // namespace darv::app
