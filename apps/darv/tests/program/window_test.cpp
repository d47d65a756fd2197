// The real program under Xvfb: the `darv` executable starts on the welcome script, draws its
// first frame, takes a line typed by xdotool, shows the same picture as the offscreen render of
// that state, and on a close request asks about the unsaved line (a stand-in for zenity answers
// "Don't Save") and ends with status 0.

#include "program/boot.h"
#include "app/character_set.h"
#include "app/state.h"
#include "program/subscription.h"
#include "program/title.h"
#include "program/startup.h"
#include "program/view.h"
#include "app/app_fixture.h"
#include "app/private_display.h"

#include <darv/ui/harness.h>

#include <cairo.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

namespace darv::app {
namespace {

// The window's pixels as RGBA.
std::optional<ui::Screenshot> capture(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height,
                              AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    ui::Screenshot shot{std::uint32_t(attributes.width), std::uint32_t(attributes.height), {}};
    shot.rgba.reserve(shot.width * shot.height * 4);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            shot.rgba.insert(shot.rgba.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8),
                                               std::uint8_t(p), 255});
        }
    XDestroyImage(image);
    return shot;
}

void save_rgba_png(const ui::Screenshot& shot, const std::filesystem::path& path) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(shot.width), int(shot.height));
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (std::uint32_t y = 0; y < shot.height; ++y)
        for (std::uint32_t x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = &shot.rgba[(y * shot.width + x) * 4];
            auto* q = reinterpret_cast<std::uint32_t*>(data + y * stride) + x;
            *q = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) |
                 (std::uint32_t(p[1]) << 8) | p[2];
        }
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// Pixels whose colour differs by more than a rounding step in any channel.
std::size_t differing_pixels(const ui::Screenshot& a, const ui::Screenshot& b) {
    if (a.width != b.width || a.height != b.height)
        return b.rgba.size() / 4;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < b.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 8) {
                ++differing;
                break;
            }
    return differing;
}

// Anti-aliased edges and the caret's blink phase may differ; anything beyond a sliver is a
// different picture.
std::size_t allowed_difference(const ui::Screenshot& shot) {
    return shot.rgba.size() / 4 / 1000;
}

void request_close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// A window that went away between two requests must fail the capture, not end the test
// process (Xlib's default handler exits).
int ignore_x_errors(Display*, XErrorEvent*) {
    return 0;
}

TEST(Window, TheProgramOpensTypesAndClosesUnderXvfb) {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed; the real-window test is skipped";
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const auto darv = std::filesystem::path(exe).parent_path() / "darv";
    if (!std::filesystem::exists(darv))
        GTEST_SKIP() << "the darv executable is not built next to the tests";

    testing::PrivateDisplay server(1600, 1000);
    ASSERT_TRUE(server.is_running()) << "Xvfb did not start";
    const std::string& name = server.name();

    testing::TempFolder home;
    setenv("DISPLAY", name.c_str(), 1);
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("DARV_APPEARANCE", "light", 1);
    // Mesa's llvmpipe registers the unwind tables of the code it compiles while it holds the
    // unwinder's lock, then allocates; a sanitizer unwinding every allocation waits on that lock
    // for ever. softpipe draws the same frames without compiling anything.
    setenv("GALLIUM_DRIVER", "softpipe", 0);
    // The same state offscreen: the welcome script with the typed line sent as the same keys.
    BootContext context = system_boot_context();
    context.fonts_folder = fonts_dir(std::nullopt);
    ui::Program<App, Message> replay;
    replay.boot = [context] { return boot_app(context); };
    replay.update = [](App& s, Message m) { return s.update(std::move(m)); };
    replay.view = [](const App& s) { return app_view(s); };
    replay.title = [](const App& s) { return window_title(s); };
    replay.theme = [](const App& s) { return app_theme(s); };
    replay.subscription = [](const App& s) { return app_subscription(s); };
    ui::HarnessOptions options;
    options.fonts_dir = context.fonts_folder;
    options.appearance = ui::Appearance::Light; // as DARV_APPEARANCE tells the program
    options.fonts = application_settings(context.fonts_folder).fonts;
    ui::Harness<App, Message> harness({1360, 880}, replay, options);
    for (char c : std::string_view("INT. A NEW PLACE - DAY"))
        harness.type(std::string(1, c));
    const ui::Screenshot offscreen = harness.render();
    if (const char* folder = std::getenv("DARV_SHOTS")) {
        (void)harness.save_png(std::filesystem::path(folder) / "window-offscreen.png");
    }
    // Mesa's driver leaves allocations behind when SDL unloads it, which a sanitizer build of
    // the program would report at exit as a failure.
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    // The unsaved-changes prompt is zenity's; a stand-in first on PATH notes what it was asked
    // and presses the extra button, "Don't Save".
    const auto bin = home.path() / "bin";
    std::filesystem::create_directories(bin);
    {
        std::ofstream zenity(bin / "zenity");
        zenity << "#!/bin/sh\n"
                  "printf '%s\\n' \"$@\" > \"$0.asked\"\n"
                  "for a in \"$@\"; do case \"$a\" in --extra-button=*) b=\"${a#--extra-button=}\";; "
                  "esac; done\n"
                  "printf '%s\\n' \"$b\"\n"
                  "exit 1\n";
    }
    std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    pid_t program = testing::spawn({darv.string()});
    setenv("PATH", path.c_str(), 1);
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    ASSERT_GT(program, 0);
    testing::ChildGuard stop_program{program};

    // The first frame: the window is mapped. A sanitizer build on a loaded machine takes a
    // while to get there.
    std::string why;
    const std::string id =
        testing::wait_for_window(name, stop_program, std::chrono::seconds(150), why);
    ASSERT_FALSE(id.empty()) << why;
    const Window window = Window(std::stoul(id));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_EQ(std::system(("timeout -k 2 30 xdotool windowfocus --sync " + id +
                           " type --delay 20 'INT. A NEW PLACE - DAY'").c_str()),
              0);

    XSetErrorHandler(ignore_x_errors);
    Display* display = XOpenDisplay(name.c_str());
    ASSERT_NE(display, nullptr);
    // A sanitizer build takes a while over each key, so the picture is taken again until it
    // shows the typed state or a generous time has passed.
    std::optional<ui::Screenshot> shown;
    std::size_t differing = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        shown = capture(display, window);
        differing = shown ? differing_pixels(*shown, offscreen) : offscreen.rgba.size();
    } while (differing >= allowed_difference(offscreen) &&
             std::chrono::steady_clock::now() < give_up);
    request_close(display, window);
    // The close asks zenity's stand-in first; a loaded machine takes a while over both.
    const int status = testing::wait_for(program, std::chrono::seconds(90));
    stop_program.pid = -1;
    XCloseDisplay(display);
    EXPECT_EQ(status, 0) << "a close request ends the program";
    std::ifstream asked(bin / "zenity.asked");
    const std::string question((std::istreambuf_iterator<char>(asked)),
                               std::istreambuf_iterator<char>());
    EXPECT_NE(question.find("--question"), std::string::npos) << "no unsaved-changes prompt";
    EXPECT_NE(question.find("Welcome to Darv"), std::string::npos) << question;
    ASSERT_TRUE(shown);
    if (const char* folder = std::getenv("DARV_SHOTS"))
        save_rgba_png(*shown, std::filesystem::path(folder) / "window-shown.png");
    EXPECT_EQ(shown->width, 1360u);
    EXPECT_EQ(shown->height, 880u);

    EXPECT_LT(differing, allowed_difference(offscreen));
}

// The title the window manager shows: both the UTF-8 _NET_WM_NAME and the old WM_NAME carry the
// document's name, dash and Urdu letters included, whatever locale the environment names; and
// the window has its icon.
TEST(Window, TheTitleReachesTheWindowManagerInEnglishAndUrdu) {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 && "
                    "command -v xprop >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb, xdotool or xprop is not installed; the real-window test is skipped";
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const auto darv = std::filesystem::path(exe).parent_path() / "darv";
    if (!std::filesystem::exists(darv))
        GTEST_SKIP() << "the darv executable is not built next to the tests";

    testing::PrivateDisplay server(1600, 1000);
    ASSERT_TRUE(server.is_running()) << "Xvfb did not start";
    const std::string& name = server.name();

    testing::TempFolder home;
    const auto script = home.path() / "چائے خانہ.fountain";
    testing::write_file(script, "INT. TEA STALL - DAY\n\nZara pours tea.\n");
    setenv("DISPLAY", name.c_str(), 1);
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
    setenv("DARV_APPEARANCE", "light", 1);
    setenv("GALLIUM_DRIVER", "softpipe", 0);
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    struct Case {
        std::string_view name, lang;
        std::optional<std::filesystem::path> open;
        std::string_view title;
    };
    const Case cases[] = {
        {"the welcome script, English locale not installed", "en_US.UTF-8", std::nullopt,
         "Welcome to Darv — Darv"},
        {"an Urdu file name, no locale named", "", script, "چائے خانہ — Darv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lang.empty())
            unsetenv("LANG");
        else
            setenv("LANG", std::string(c.lang).c_str(), 1);
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
        std::vector<std::string> args{darv.string()};
        if (c.open)
            args.push_back(c.open->string());
        pid_t program = testing::spawn(args);
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        ASSERT_GT(program, 0);
        testing::ChildGuard stop_program{program};

        std::string why;
        const std::string id =
            testing::wait_for_window(name, stop_program, std::chrono::seconds(150), why);
        ASSERT_FALSE(id.empty()) << why;
        // The title is set once the first update has run; a sanitizer build takes a moment.
        const std::string wanted_net = "_NET_WM_NAME(UTF8_STRING) = \"" + std::string(c.title) + "\"";
        // WM_NAME is in the locale's encoding, whose name xprop shows as the type.
        const std::string wanted_old = "\nWM_NAME(UTF-8) = \"" + std::string(c.title) + "\"";
        // Asked again until all three are there, or a generous time has passed (on a machine
        // busy with other tests the first frame alone can take half a minute).
        std::string shown;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        for (;;) {
            shown = "\n" + testing::output_of("LC_ALL=C.UTF-8 timeout -k 1 5 xprop -id " + id +
                                     " _NET_WM_NAME WM_NAME _NET_WM_ICON 2>&1");
            if ((shown.find(wanted_net) != std::string::npos &&
                 shown.find(wanted_old) != std::string::npos &&
                 shown.find("Icon (64 x 64)") != std::string::npos) ||
                std::chrono::steady_clock::now() > give_up)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_NE(shown.find(wanted_net), std::string::npos) << shown;
        EXPECT_NE(shown.find(wanted_old), std::string::npos) << shown;
        // The icon is drawn once the first frame is up, and reaches the window that is shown.
        EXPECT_NE(shown.find("Icon (64 x 64)"), std::string::npos) << shown.substr(0, 400);
    }
}

TEST(Window, OnlyAUtf8CodesetCountsAsUtf8) {
    struct Case {
        std::string_view codeset;
        bool utf8;
    };
    const Case cases[] = {{"UTF-8", true}, {"utf8", true}, {"UTF_8", true},
                          {"ANSI_X3.4-1968", false}, {"ISO-8859-1", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(is_utf8_codeset(c.codeset), c.utf8) << c.codeset;
}

} // namespace
} // namespace darv::app
