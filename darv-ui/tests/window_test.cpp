// One real window under Xvfb: it opens, takes keys typed by xdotool, shows the same frame as
// the offscreen render of the same state, and leaves on the screen what it composed, however
// it presents it.

#include <darv/ui/harness.h>
#include <darv/ui/runtime.h>
#include <darv/ui/ui.h>

#include "support/x_read_back.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

using namespace darv::ui;

namespace {

struct Typed {
    std::string text;
};
struct Shot {
    Screenshot screenshot;
};
struct GiveUp {};
using Msg = std::variant<Typed, Shot, GiveUp>;

struct WindowState {
    std::string typed;
    std::optional<Screenshot> shot;
    bool gave_up = false;
};

// The window closes by itself after this long, so a typist that never gets through fails the
// test instead of hanging it.
constexpr auto give_up_after = std::chrono::seconds(90);

constexpr std::string_view expected_text = "Hi there";

// A synthetic page picture: a vertical gradient with a dark band.
std::shared_ptr<const darv::core::PageRaster> page_picture() {
    static auto raster = [] {
        std::vector<std::uint8_t> px(64 * 32 * 4);
        for (std::size_t y = 0; y < 32; ++y)
            for (std::size_t x = 0; x < 64; ++x) {
                std::uint8_t* p = &px[(y * 64 + x) * 4];
                bool band = y >= 12 && y < 16;
                p[0] = band ? 20 : std::uint8_t(255 - y * 3);
                p[1] = band ? 20 : std::uint8_t(200 + x / 2);
                p[2] = band ? 20 : 240;
                p[3] = 255;
            }
        return std::make_shared<const darv::core::PageRaster>(
            darv::core::PageRaster::whole(64, 32, std::move(px), 1));
    }();
    return raster;
}

Program<WindowState, Msg> typing_program() {
    Program<WindowState, Msg> p;
    p.boot = [] { return std::pair(WindowState{}, Task<Msg>::none()); };
    p.update = [](WindowState& s, Msg m) {
        if (auto* t = std::get_if<Typed>(&m)) {
            s.typed += t->text;
            if (s.typed == expected_text)
                return Task<Msg>::batch({Task<Msg>::screenshot([](Screenshot shot) {
                                             return Msg(Shot{std::move(shot)});
                                         }),
                                         Task<Msg>::close_window()});
        } else if (auto* shot = std::get_if<Shot>(&m)) {
            s.shot = std::move(shot->screenshot);
        } else if (std::holds_alternative<GiveUp>(m)) {
            s.gave_up = true;
            return Task<Msg>::close_window();
        }
        return Task<Msg>::none();
    };
    p.view = [](const WindowState& s) {
        return Element(container(column(text("Typed:").size(14),
                                        container(text(s.typed).size(24))
                                            .padding(8)
                                            .style(ContainerStyle{
                                                std::nullopt,
                                                Color::hex(0xf4f2ec),
                                                Border{Color::hex(0xc96442), 1.5f, Radius(6)},
                                                {}}),
                                        page(PagePrimitive{0, page_picture()}, 64, 32))
                                     .spacing(6))
                           .padding(20));
    };
    p.subscription = [](const WindowState&) {
        return Subscription<Msg>::batch(
            {Subscription<Msg>::events([](const Event& e, Status, WindowId) -> std::optional<Msg> {
                 if (auto* k = std::get_if<KeyPressed>(&e); k && k->text)
                     return Msg(Typed{*k->text});
                 return std::nullopt;
             }),
             Subscription<Msg>::every(give_up_after, [](Instant) { return Msg(GiveUp{}); })});
    };
    p.title = [](const WindowState&) { return std::string("darv-window-test"); };
    return p;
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

// Stops and reaps a child process when the test leaves, whichever way it leaves.
struct ChildGuard {
    pid_t pid = -1;
    ~ChildGuard() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Joins a thread when the test leaves, whichever way it leaves.
struct JoinGuard {
    std::thread& thread;
    ~JoinGuard() {
        if (thread.joinable())
            thread.join();
    }
};

int run_and_wait(std::vector<std::string> args) {
    pid_t pid = spawn(std::move(args));
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An Xvfb screen of its own (no window manager runs on it), named by DISPLAY while it lives.
struct XvfbScreen {
    ChildGuard server;

    bool start(const std::string& geometry) {
        // A display number nobody else uses.
        int display = 90 + int(getpid() % 500);
        while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)) ||
               std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
            ++display;
        std::string name = ":" + std::to_string(display);
        server.pid = spawn({"Xvfb", name, "-screen", "0", geometry, "-nolisten", "tcp"});
        if (server.pid <= 0)
            return false;
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!std::filesystem::exists(socket))
            return false;
        setenv("DISPLAY", name.c_str(), 1);
        // Mesa's llvmpipe registers the unwind tables of the code it compiles while it holds
        // the unwinder's lock, then allocates; a sanitizer unwinding every allocation waits on
        // that lock for ever. softpipe draws the same frames without compiling anything.
        setenv("GALLIUM_DRIVER", "softpipe", 0);
        return true;
    }
};

// Runs the program in a real 400×200 window, keeping its state as its last update left it.
template <typename State, typename Msg>
darv::Result<void> run_keeping_state(Program<State, Msg> program, State& final_state) {
    Settings settings;
    settings.fonts = bundled_ui_fonts(DARV_FONTS_DIR);
    WindowSettings window;
    window.size = {400, 200};
    window.min_size.reset();
    auto update = program.update;
    program.update = [&final_state, update](State& s, Msg m) {
        Task<Msg> t = update(s, std::move(m));
        final_state = s;
        return t;
    };
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's GL driver leaves allocations behind when SDL unloads it; their stacks cannot be
    // symbolised after the unload, so library suppressions do not match them.
    __lsan::ScopedDisabler mesa_leaks;
#endif
    return run(settings, window, program);
}

} // namespace

TEST(Window, TypedKeysUnderXvfbShowTheOffscreenFrame) {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed; the real-window test is skipped";
    XvfbScreen screen;
    ASSERT_TRUE(screen.start("800x600x24")) << "Xvfb did not start";

    // Every xdotool call is cut off after a few seconds, and the attempts stop well before
    // the window gives up.
    std::thread typist([] {
        auto deadline = std::chrono::steady_clock::now() + give_up_after * 2 / 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        while (std::chrono::steady_clock::now() < deadline) {
            if (run_and_wait({"timeout", "-k", "2", "15", "xdotool", "search", "--sync", "--name",
                              "darv-window-test", "windowfocus", "--sync", "%1", "type", "--delay",
                              "30", std::string(expected_text)}) == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    JoinGuard typist_guard{typist};

    WindowState final_state;
    const darv::Result<void> result = run_keeping_state(typing_program(), final_state);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    ASSERT_FALSE(final_state.gave_up) << "the typed keys never arrived";
    ASSERT_EQ(final_state.typed, expected_text);
    ASSERT_TRUE(final_state.shot.has_value());

    // The same state rendered offscreen.
    HarnessOptions options;
    options.fonts_dir = DARV_FONTS_DIR;
    Program<WindowState, Msg> replay = typing_program();
    replay.boot = [] {
        return std::pair(WindowState{std::string(expected_text), {}}, Task<Msg>::none());
    };
    Harness<WindowState, Msg> h({400, 200}, replay, options);
    Screenshot offscreen = h.render();
    const Screenshot& shown = *final_state.shot;
    ASSERT_EQ(shown.width, offscreen.width);
    ASSERT_EQ(shown.height, offscreen.height);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < shown.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(shown.rgba[i + c]) - int(offscreen.rgba[i + c])) > 2) {
                ++differing;
                break;
            }
    EXPECT_EQ(differing, 0u);
}

// A window opens no larger than the screen leaves it, and no smaller than its least size.
TEST(Window, FirstSizeFitsTheScreen) {
    struct Case {
        std::optional<Size> usable;
        bool decorations;
        Size expected;
    };
    const Case cases[] = {
        {std::nullopt, true, {1360, 880}},
        {Size{1920, 1050}, true, {1360, 880}},
        {Size{1024, 740}, true, {1016, 700}},
        {Size{1024, 740}, false, {1024, 740}},
        {Size{800, 500}, true, {880, 560}}, // a screen below the least size: the least size
    };
    for (const Case& c : cases) {
        WindowSettings settings;
        settings.decorations = c.decorations;
        const Size got = first_window_size(settings, c.usable);
        EXPECT_EQ(got.width, c.expected.width) << (c.usable ? c.usable->width : 0.0f);
        EXPECT_EQ(got.height, c.expected.height) << (c.usable ? c.usable->height : 0.0f);
    }
}

TEST(Window, RunReportsAnErrorWhenNoWindowCanBeCreated) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    Settings settings;
    auto result = run(settings, WindowSettings{}, typing_program());
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().message.find("video"), std::string::npos);
}

namespace {

// A window whose size changes: it goes full screen, comes back, and is made larger from
// outside, as a window manager does when the writer drags an edge or maximizes it. After each
// change it asks X the window's size until X shows the size the change asks for (a busy machine
// takes seconds), then captures its frame and the size together.
struct Tick {};
struct Captured {
    Screenshot screenshot;
};
struct Measured {
    std::string geometry;
};
struct Probed {
    std::string geometry;
};
struct Moved {};
using SizeMsg = std::variant<Tick, Captured, Measured, Probed, Moved>;

// What each change should leave on the X screen.
struct SizeStage {
    const char* when;
    std::uint32_t width, height;
    std::optional<std::pair<int, int>> place;
};
// Full screen covers the screen (no window manager runs here to do it), leaving it gives the
// window its size back, and a size set from outside is drawn at once. The window opens centred
// on the screen, and goes back there.
const SizeStage size_stages[] = {{"full screen", 800, 600, std::pair{0, 0}},
                                 {"windowed again", 400, 200, std::pair{200, 200}},
                                 {"resized", 640, 480, std::nullopt}};
constexpr std::size_t size_stage_count = std::size(size_stages);

bool geometry_shows(const std::string& geometry, const SizeStage& stage) {
    if (geometry.find("WIDTH=" + std::to_string(stage.width) + "\n") == std::string::npos ||
        geometry.find("HEIGHT=" + std::to_string(stage.height) + "\n") == std::string::npos)
        return false;
    return !stage.place || geometry.find("X=" + std::to_string(stage.place->first) + "\nY=" +
                                         std::to_string(stage.place->second) + "\n") !=
                               std::string::npos;
}

struct SizeState {
    int ticks = 0;
    std::size_t stage = 0;   // the change being waited for
    bool changed = false;    // the stage's change has been asked for
    bool probing = false;    // a question to X is under way
    int settled = -1;        // ticks left before the capture once X shows the size
    int waited = 0;          // ticks spent waiting for the stage
    bool capturing = false;
    std::vector<Screenshot> shots;
    std::vector<std::string> geometries;
};

constexpr std::string_view size_test_title = "darv-size-test";
constexpr std::uint32_t size_test_desk = 0x3a6ea5;
// Ticks of 200 ms: the longest wait for X to show a change before the picture is taken anyway
// (and the test reports the size X gave).
constexpr int size_stage_patience = 100;

// The output of `command`, run by the shell; empty when it fails.
std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        if (pclose(pipe) != 0)
            out.clear();
    }
    return out;
}

std::string window_geometry() {
    return output_of("timeout -k 2 15 xdotool search --name '^" + std::string(size_test_title) +
                     "$' getwindowgeometry --shell 2>/dev/null");
}

Program<SizeState, SizeMsg> sizes_program() {
    Program<SizeState, SizeMsg> p;
    p.boot = [] { return std::pair(SizeState{}, Task<SizeMsg>::none()); };
    p.update = [](SizeState& s, SizeMsg m) {
        if (auto* c = std::get_if<Captured>(&m)) {
            s.shots.push_back(std::move(c->screenshot));
        } else if (auto* g = std::get_if<Measured>(&m)) {
            s.geometries.push_back(std::move(g->geometry));
        } else if (auto* probe = std::get_if<Probed>(&m)) {
            s.probing = false;
            if (s.settled < 0 && s.stage < size_stage_count &&
                geometry_shows(probe->geometry, size_stages[s.stage]))
                s.settled = 2; // a frame or two at the new size before the picture
            return Task<SizeMsg>::none();
        } else if (std::holds_alternative<Moved>(m) || !std::holds_alternative<Tick>(m)) {
            return Task<SizeMsg>::none();
        }
        // A stage ends when both its picture and its size have arrived.
        if (s.capturing && s.shots.size() == s.stage + 1 && s.geometries.size() == s.stage + 1) {
            s.capturing = false;
            s.changed = false;
            s.settled = -1;
            s.waited = 0;
            ++s.stage;
        }
        if (!std::holds_alternative<Tick>(m) || s.capturing)
            return Task<SizeMsg>::none();
        ++s.ticks;
        if (s.stage == size_stage_count || s.ticks > 2000)
            return Task<SizeMsg>::close_window();
        if (s.ticks < 5)
            return Task<SizeMsg>::none();
        if (!s.changed) {
            s.changed = true;
            switch (s.stage) {
            case 0:
                return Task<SizeMsg>::set_mode(WindowMode::Fullscreen);
            case 1:
                return Task<SizeMsg>::set_mode(WindowMode::Windowed);
            default:
                return Task<SizeMsg>::perform_blocking(
                    [] {
                        return output_of("timeout -k 2 15 xdotool search --name '^" +
                                         std::string(size_test_title) +
                                         "$' windowsize --sync 640 480 2>/dev/null; echo");
                    },
                    [](std::string) { return SizeMsg(Moved{}); });
            }
        }
        ++s.waited;
        if (s.settled > 0) {
            --s.settled;
        } else if (s.settled == 0 || s.waited > size_stage_patience) {
            // The picture and the window's size on the X screen, taken together.
            s.capturing = true;
            return Task<SizeMsg>::batch(
                {Task<SizeMsg>::screenshot(
                     [](Screenshot shot) { return SizeMsg(Captured{std::move(shot)}); }),
                 Task<SizeMsg>::perform_blocking(
                     [] { return window_geometry(); },
                     [](std::string out) { return SizeMsg(Measured{std::move(out)}); })});
        } else if (!s.probing) {
            s.probing = true;
            return Task<SizeMsg>::perform_blocking(
                [] { return window_geometry(); },
                [](std::string out) { return SizeMsg(Probed{std::move(out)}); });
        }
        return Task<SizeMsg>::none();
    };
    p.view = [](const SizeState&) {
        return Element(container(page(PagePrimitive{0, page_picture()}, 64, 32))
                           .center()
                           .width(Length::fill())
                           .height(Length::fill())
                           .style(ContainerStyle{std::nullopt, Color::hex(size_test_desk), {}, {}}));
    };
    p.subscription = [](const SizeState&) {
        return Subscription<SizeMsg>::every(std::chrono::milliseconds(200),
                                            [](Instant) { return SizeMsg(Tick{}); });
    };
    p.title = [](const SizeState&) { return std::string(size_test_title); };
    return p;
}

} // namespace

TEST(Window, FullScreenAndResizedWindowsAreDrawnWhole) {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed; the real-window test is skipped";
    XvfbScreen screen;
    ASSERT_TRUE(screen.start("800x600x24")) << "Xvfb did not start";

    SizeState final_state;
    const darv::Result<void> result = run_keeping_state(sizes_program(), final_state);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    ASSERT_EQ(final_state.shots.size(), 3u) << "the window closed before its last picture";
    ASSERT_EQ(final_state.geometries.size(), 3u);

    const auto& expected = size_stages;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].when);
        const Screenshot& shot = final_state.shots[i];
        const std::string& geometry = final_state.geometries[i];
        EXPECT_NE(geometry.find("WIDTH=" + std::to_string(expected[i].width) + "\n"),
                  std::string::npos)
            << geometry;
        EXPECT_NE(geometry.find("HEIGHT=" + std::to_string(expected[i].height) + "\n"),
                  std::string::npos)
            << geometry;
        if (const auto& place = expected[i].place) {
            EXPECT_NE(geometry.find("X=" + std::to_string(place->first) + "\nY=" +
                                    std::to_string(place->second) + "\n"),
                      std::string::npos)
                << geometry;
        }
        ASSERT_EQ(shot.width, expected[i].width);
        ASSERT_EQ(shot.height, expected[i].height);
        // Every pixel drawn: a frame larger than the window on the screen reads back as
        // see-through where the window does not reach.
        std::size_t clear = 0;
        for (std::size_t p = 3; p < shot.rgba.size(); p += 4)
            clear += shot.rgba[p] != 255;
        EXPECT_EQ(clear, 0u) << "pixels left see-through";
        // The background reaches every corner.
        for (auto [x, y] : {std::pair{0u, 0u}, {shot.width - 1, 0u}, {0u, shot.height - 1},
                            {shot.width - 1, shot.height - 1}}) {
            const std::uint8_t* px = &shot.rgba[(std::size_t(y) * shot.width + x) * 4];
            EXPECT_EQ(std::uint32_t(px[0] << 16 | px[1] << 8 | px[2]), size_test_desk)
                << "at " << x << ", " << y;
        }
    }
}

namespace {

// A window whose frames change a little at a time (a count in a line of text), in the light
// and the dark appearance, resized from outside and full screen. After each change the frame
// the program composed whole (its screenshot) and the window's pixels read back from the X
// server are captured together: a present that sends only the boxes that changed must leave
// the screen as a whole present would, and after a change of size the whole window must go.
struct BoxTick {};
struct BoxFrame {
    Screenshot screenshot;
};
struct BoxShown {
    std::optional<Screenshot> screenshot;
};
struct BoxProbed {
    std::string geometry;
};
struct BoxDone {};
using BoxMsg = std::variant<BoxTick, BoxFrame, BoxShown, BoxProbed, BoxDone>;

enum class BoxChange { Count, Dark, Light, Resize, FullScreen };
struct BoxStage {
    const char* when;
    BoxChange change;
    SizeStage size;
};
const BoxStage box_stages[] = {
    {"light, a small change", BoxChange::Count, {"", 400, 200, std::nullopt}},
    {"dark", BoxChange::Dark, {"", 400, 200, std::nullopt}},
    {"dark, a small change", BoxChange::Count, {"", 400, 200, std::nullopt}},
    {"resized", BoxChange::Resize, {"", 640, 480, std::pair{0, 0}}},
    {"resized, a small change", BoxChange::Count, {"", 640, 480, std::pair{0, 0}}},
    {"full screen", BoxChange::FullScreen, {"", 800, 600, std::pair{0, 0}}},
    {"full screen, a small change", BoxChange::Count, {"", 800, 600, std::pair{0, 0}}},
    {"light, full screen", BoxChange::Light, {"", 800, 600, std::pair{0, 0}}},
    {"light, full screen, a small change", BoxChange::Count, {"", 800, 600, std::pair{0, 0}}},
};
constexpr std::size_t box_stage_count = std::size(box_stages);
constexpr std::string_view box_test_title = "darv-box-test";

struct BoxState {
    int ticks = 0;
    std::size_t stage = 0;
    bool changed = false;
    bool probing = false;
    int settled = -1;
    int waited = 0;
    bool capturing = false;
    bool dark = false;
    int count = 0;
    std::vector<Screenshot> frames;
    std::vector<std::optional<Screenshot>> shown;
};

std::string box_window_geometry() {
    return output_of("timeout -k 2 15 xdotool search --name '^" + std::string(box_test_title) +
                     "$' getwindowgeometry --shell 2>/dev/null");
}

std::optional<Screenshot> box_window_from_x() {
    const std::string id = output_of("timeout -k 2 15 xdotool search --name '^" +
                                     std::string(box_test_title) + "$' 2>/dev/null | head -1");
    const unsigned long window = std::strtoul(id.c_str(), nullptr, 10);
    return window ? darv::ui::test::read_back_from_x(window) : std::nullopt;
}

Task<BoxMsg> make_box_change(BoxState& s) {
    switch (box_stages[s.stage].change) {
    case BoxChange::Count:
        ++s.count;
        break;
    case BoxChange::Dark:
        s.dark = true;
        break;
    case BoxChange::Light:
        s.dark = false;
        break;
    case BoxChange::FullScreen:
        return Task<BoxMsg>::set_mode(WindowMode::Fullscreen);
    case BoxChange::Resize:
        return Task<BoxMsg>::perform_blocking(
            [] {
                // Into the corner first: X reads back only what the screen shows of a window.
                return output_of("timeout -k 2 15 xdotool search --name '^" +
                                 std::string(box_test_title) +
                                 "$' windowmove --sync 0 0 windowsize --sync 640 480 "
                                 "2>/dev/null; echo");
            },
            [](std::string) { return BoxMsg(BoxDone{}); });
    }
    return Task<BoxMsg>::none();
}

Program<BoxState, BoxMsg> boxes_program() {
    Program<BoxState, BoxMsg> p;
    p.boot = [] { return std::pair(BoxState{}, Task<BoxMsg>::none()); };
    p.update = [](BoxState& s, BoxMsg m) {
        if (auto* f = std::get_if<BoxFrame>(&m)) {
            s.frames.push_back(std::move(f->screenshot));
            return Task<BoxMsg>::none();
        }
        if (auto* shown = std::get_if<BoxShown>(&m)) {
            s.shown.push_back(std::move(shown->screenshot));
            return Task<BoxMsg>::none();
        }
        if (auto* probe = std::get_if<BoxProbed>(&m)) {
            s.probing = false;
            if (s.settled < 0 && s.stage < box_stage_count &&
                geometry_shows(probe->geometry, box_stages[s.stage].size))
                s.settled = 2;
            return Task<BoxMsg>::none();
        }
        if (!std::holds_alternative<BoxTick>(m))
            return Task<BoxMsg>::none();
        if (s.capturing && s.frames.size() == s.stage + 1 && s.shown.size() == s.stage + 1) {
            s.capturing = false;
            s.changed = false;
            s.settled = -1;
            s.waited = 0;
            ++s.stage;
        }
        if (s.capturing)
            return Task<BoxMsg>::none();
        ++s.ticks;
        if (s.stage == box_stage_count || s.ticks > 2000)
            return Task<BoxMsg>::close_window();
        if (s.ticks < 5)
            return Task<BoxMsg>::none();
        if (!s.changed) {
            s.changed = true;
            return make_box_change(s);
        }
        ++s.waited;
        if (s.settled > 0) {
            --s.settled;
        } else if (s.settled == 0 || s.waited > size_stage_patience) {
            // The frame was presented at the tick after the change: the window's pixels on the
            // screen and the frame composed whole, taken together.
            s.capturing = true;
            return Task<BoxMsg>::batch(
                {Task<BoxMsg>::screenshot(
                     [](Screenshot shot) { return BoxMsg(BoxFrame{std::move(shot)}); }),
                 Task<BoxMsg>::perform_blocking([] { return box_window_from_x(); },
                                                [](std::optional<Screenshot> shot) {
                                                    return BoxMsg(BoxShown{std::move(shot)});
                                                })});
        } else if (!s.probing) {
            s.probing = true;
            return Task<BoxMsg>::perform_blocking(
                [] { return box_window_geometry(); },
                [](std::string out) { return BoxMsg(BoxProbed{std::move(out)}); });
        }
        return Task<BoxMsg>::none();
    };
    p.view = [](const BoxState& s) {
        const Color desk = Color::hex(s.dark ? 0x1f1d1a : 0xece9e2);
        const Color sheet = Color::hex(s.dark ? 0x2b2925 : 0xfaf8f3);
        const Color ink = Color::hex(s.dark ? 0xe8e4da : 0x2a2723);
        return Element(
            container(
                column(text("Count: " + std::to_string(s.count)).size(18).color(ink),
                       container(text("A sheet with rounded corners").size(14).color(ink))
                           .padding(10)
                           .style(ContainerStyle{std::nullopt,
                                                 sheet,
                                                 Border{Color::hex(0xc96442), 1.5f, Radius(8)},
                                                 {}}),
                       page(PagePrimitive{0, page_picture()}, 64, 32))
                    .spacing(8))
                .padding(20)
                .width(Length::fill())
                .height(Length::fill())
                .style(ContainerStyle{std::nullopt, desk, {}, {}}));
    };
    p.subscription = [](const BoxState&) {
        return Subscription<BoxMsg>::every(std::chrono::milliseconds(200),
                                           [](Instant) { return BoxMsg(BoxTick{}); });
    };
    p.title = [](const BoxState&) { return std::string(box_test_title); };
    return p;
}

} // namespace

TEST(Window, FramesPresentedByBoxesReadBackAsWholeFrames) {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed; the real-window test is skipped";
    // The window's own surface (the usual way) and SDL's renderer (the way asked for by name).
    for (const char* present : {"surface", "renderer"}) {
        SCOPED_TRACE(present);
        XvfbScreen screen;
        ASSERT_TRUE(screen.start("800x600x24")) << "Xvfb did not start";
        setenv("DARV_PRESENT", present, 1);
        BoxState final_state;
        const darv::Result<void> result = run_keeping_state(boxes_program(), final_state);
        unsetenv("DARV_PRESENT");
        ASSERT_TRUE(result.has_value()) << result.error().message;
        ASSERT_EQ(final_state.frames.size(), box_stage_count)
            << "the window closed before its last picture";
        ASSERT_EQ(final_state.shown.size(), box_stage_count);
        for (std::size_t i = 0; i < box_stage_count; ++i) {
            SCOPED_TRACE(box_stages[i].when);
            const Screenshot& frame = final_state.frames[i];
            ASSERT_TRUE(final_state.shown[i].has_value()) << "the window could not be read back";
            const Screenshot& shown = *final_state.shown[i];
            EXPECT_EQ(frame.width, box_stages[i].size.width);
            EXPECT_EQ(frame.height, box_stages[i].size.height);
            ASSERT_EQ(shown.width, frame.width);
            ASSERT_EQ(shown.height, frame.height);
            std::size_t differing = 0;
            std::optional<std::pair<std::uint32_t, std::uint32_t>> first;
            for (std::uint32_t y = 0; y < frame.height; ++y)
                for (std::uint32_t x = 0; x < frame.width; ++x) {
                    const std::size_t at = (std::size_t(y) * frame.width + x) * 4;
                    if (!std::equal(&frame.rgba[at], &frame.rgba[at + 3], &shown.rgba[at])) {
                        ++differing;
                        if (!first)
                            first = std::pair{x, y};
                    }
                }
            EXPECT_EQ(differing, 0u)
                << "first at " << (first ? first->first : 0) << ", " << (first ? first->second : 0);
        }
    }
}
