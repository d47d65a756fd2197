#include "darv/ui/runtime.h"

#include "darv/ui/font.h"
#include "handles.h"
#include "sdl_events.h"
#include "sdl_window.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <future>

namespace darv::ui {

namespace {

// The video system, then the window and its renderer; released in the reverse order.
struct SdlSession {
    struct Video {
        bool is_started = false;
        ~Video() {
            if (is_started)
                SDL_Quit();
        }
    } video;
    SdlWindowPtr window;
    SdlRendererPtr renderer;
};

// Whether the renderer can blend premultiplied pixels; the software renderer cannot.
bool supports_premultiplied(SDL_Renderer* renderer) {
    SdlTexturePtr probe(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 1, 1));
    if (!probe)
        return false;
    int rc = SDL_SetTextureBlendMode(
        probe.get(),
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                   SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                   SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD));
    return rc == 0;
}

// Lays out a line in each weight the interface uses, thrown away: the first text of a face
// opens it and builds its shaping tables, which otherwise happens on the main thread in the
// first frame's layout, after the window and its renderer are made.
void warm_interface_faces(FontSystem& fonts, float size) {
    for (Weight weight : {Weight::Normal, Weight::Medium, Weight::Semibold, Weight::Bold}) {
        TextSpec spec;
        spec.text = "Darv 0123456789 The quick brown fox, jumps: over (the) lazy dog.";
        spec.font.weight = weight;
        spec.size = size;
        fonts.make_paragraph(spec);
    }
}

// Whether frames are presented through the window's own surface: unless DARV_PRESENT is
// "renderer", which asks for SDL's renderer (page textures under the interface layer, on the
// GPU where there is one).
bool wants_window_surface() {
    const char* asked = std::getenv("DARV_PRESENT");
    return !(asked && std::string_view(asked) == "renderer");
}

void set_window_icon(SDL_Window* window, Icon& icon) {
    SdlSurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), int(icon.width),
                                                       int(icon.height), 32, int(icon.width * 4),
                                                       SDL_PIXELFORMAT_ABGR8888));
    if (s)
        SDL_SetWindowIcon(window, s.get());
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool starts_threads_after_video = true;
#else
constexpr bool starts_threads_after_video = false;
#endif

} // namespace

Size first_window_size(const WindowSettings& settings, std::optional<Size> usable) {
    Size size = settings.size;
    if (!usable)
        return size;
    // What a window manager's title bar and frame commonly take around a decorated window.
    const float frame_height = settings.decorations ? 40.0f : 0.0f;
    const float frame_width = settings.decorations ? 8.0f : 0.0f;
    size.width = std::min(size.width, usable->width - frame_width);
    size.height = std::min(size.height, usable->height - frame_height);
    if (settings.min_size) {
        size.width = std::max(size.width, settings.min_size->width);
        size.height = std::max(size.height, settings.min_size->height);
    }
    return size;
}

Result<void> run_program(Settings settings, WindowSettings window_settings,
                         std::unique_ptr<ErasedProgram> program) {
    SdlSession sdl;
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The window's surface in plain memory, sent to X by the boxes that changed; SDL would
    // otherwise back it with its renderer, which copies the whole window at every update.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL's quit event then comes only from SIGTERM and SIGINT, so the program can tell the
    // system ending it from the writer closing its window (which sends its own close event).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The program boots (its fonts, its first document laid out) while SDL starts and makes the
    // window: neither needs the other, and each takes a good part of a start. The interface
    // fonts are registered, and their faces opened, on a thread of their own meanwhile.
    std::future<Result<std::unique_ptr<FontSystem>>> fonts_ready;
    const auto start_side_work = [&] {
        program->start_boot();
        fonts_ready = std::async(std::launch::async, [&settings] {
            auto fonts = settings.load_fonts
                             ? FontSystem::create(settings.load_fonts(), settings.default_family)
                             : FontSystem::create(settings.fonts, settings.default_family);
            if (fonts)
                warm_interface_faces(**fonts, settings.default_text_size);
            spdlog::debug("start: interface fonts made");
            return fonts;
        });
    };
    // SDL's start takes a tenth of a start (the X connection, its extensions, the session bus),
    // so the threads begin before it. Not under a sanitizer: without a session bus, libdbus
    // forks there to launch one, and a child forked while another thread holds the sanitizer's
    // allocator lock never gets on (glibc's allocator is made whole again in the child).
    if (!starts_threads_after_video)
        start_side_work();
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return darv::unexpected(
            Error{std::string("cannot start the video system: ") + SDL_GetError()});
    sdl.video.is_started = true;
    spdlog::debug("start: video system started");
    if (starts_threads_after_video)
        start_side_work();
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (window_settings.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (!window_settings.decorations)
        flags |= SDL_WINDOW_BORDERLESS;
    // The window is shown only once its renderer exists: an OpenGL renderer on a window made
    // without OpenGL makes SDL destroy the window and create another, so a window shown at once
    // would flash up, vanish and come back under a new id.
    flags |= SDL_WINDOW_HIDDEN;
    std::optional<Size> usable;
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
        usable = Size{float(bounds.w), float(bounds.h)};
    const Size first = first_window_size(window_settings, usable);
    sdl.window.reset(SDL_CreateWindow("Darv", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      int(first.width), int(first.height), flags));
    if (!sdl.window)
        return darv::unexpected(Error{std::string("cannot create the window: ") + SDL_GetError()});
    spdlog::debug("start: window made");
    if (window_settings.min_size)
        SDL_SetWindowMinimumSize(sdl.window.get(), int(window_settings.min_size->width),
                                 int(window_settings.min_size->height));
    // Frames go to the window's own surface unless SDL's renderer is asked for or the video
    // driver gives the window no surface of its own (then SDL's renderer serves).
    bool through_surface = wants_window_surface();
    if (through_surface && !SDL_GetWindowSurface(sdl.window.get())) {
        spdlog::info("the window has no surface of its own ({}): presenting through a renderer",
                     SDL_GetError());
        through_surface = false;
    }
    if (!through_surface) {
        sdl.renderer.reset(SDL_CreateRenderer(sdl.window.get(), -1, SDL_RENDERER_ACCELERATED));
        if (!sdl.renderer)
            sdl.renderer.reset(SDL_CreateRenderer(sdl.window.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!sdl.renderer)
            return darv::unexpected(
                Error{std::string("cannot create the renderer: ") + SDL_GetError()});
        spdlog::debug("start: renderer made");
    }
    // The icon goes on the window that stays: making the renderer may have replaced the first.
    if (window_settings.icon)
        set_window_icon(sdl.window.get(), *window_settings.icon);
    if (window_settings.visible)
        SDL_ShowWindow(sdl.window.get());
    bool gpu = sdl.renderer && supports_premultiplied(sdl.renderer.get());
    SDL_RendererInfo info;
    if (!sdl.renderer)
        spdlog::info("window surface: whole frame composed in Cairo, changed boxes presented");
    else if (SDL_GetRendererInfo(sdl.renderer.get(), &info) == 0)
        spdlog::info("renderer {}: {}", info.name,
                     gpu ? "page textures under the interface layer"
                         : "whole frame composed in Cairo");

    Uint32 wake_event = SDL_RegisterEvents(1);
    {
        SdlWindow window(sdl.window.get(), sdl.renderer.get(), gpu, settings, wake_event);
        // The boot and the interface fonts are usually still on their way: the frame's memory
        // is made ready meanwhile, not in the first frame.
        window.prepare_frame_surfaces();
        spdlog::debug("start: frame surfaces made");
        auto fonts = fonts_ready.get();
        spdlog::debug("start: interface fonts ready");
        if (!fonts)
            return darv::unexpected(fonts.error());
        Driver driver(window, **fonts, std::move(program), settings.default_text_size);
        window.attach(driver);
        EventTranslator translator;
        SDL_StartTextInput();
        driver.boot(window.logical_size(), Clock::now());
        spdlog::debug("start: booted");
        bool close_requested = false;
        bool first_frame_shown = false;
        std::future<std::optional<Icon>> icon_ready;
        // The system appearance has no change event in SDL2: ask it now and then while the
        // program listens for changes.
        constexpr auto appearance_poll = std::chrono::seconds(2);
        Instant next_appearance_poll = Clock::now() + appearance_poll;
        while (!window.is_closing() &&
               !(close_requested && window_settings.exit_on_close_request)) {
            // Sleep until an event, the next timer, or the next requested redraw.
            int timeout = driver.needs_redraw() || window.needs_present() ? 0 : 1000;
            std::optional<Instant> next = driver.next_wakeup();
            if (driver.wants_appearance() && (!next || next_appearance_poll < *next))
                next = next_appearance_poll;
            if (next) {
                auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now());
                timeout = std::clamp(int(ms.count()), 0, timeout);
            }
            SDL_Event e;
            bool got = timeout > 0 ? SDL_WaitEventTimeout(&e, timeout) : SDL_PollEvent(&e);
            while (got) {
                Instant now = Clock::now();
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    SDL_CaptureMouse(SDL_TRUE); // keep the release even outside the window
                if (e.type == SDL_MOUSEBUTTONUP)
                    SDL_CaptureMouse(SDL_FALSE);
                // Frames are presented only when they change: a window uncovered or shown
                // again gets the frame it lost.
                if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                  e.window.event == SDL_WINDOWEVENT_SHOWN ||
                                                  e.window.event == SDL_WINDOWEVENT_RESTORED))
                    window.expose();
                for (const Event& ev : translator.translate(e, now)) {
                    if (std::holds_alternative<WindowCloseRequested>(ev) ||
                        std::holds_alternative<EndRequested>(ev))
                        close_requested = true;
                    driver.handle_event(ev, now);
                }
                // While events keep coming faster than they are handled (a long document, a
                // loaded machine), timers and finished background jobs are served between them:
                // an autosave tick never waits for the typing to stop.
                for (std::any& result : window.executor().take_results())
                    driver.deliver(std::move(result), Clock::now());
                driver.tick(Clock::now());
                got = SDL_PollEvent(&e);
            }
            for (const Event& ev : translator.flush())
                driver.handle_event(ev, Clock::now());
            for (std::any& result : window.executor().take_results())
                driver.deliver(std::move(result), Clock::now());
            driver.tick(Clock::now());
            if (driver.wants_appearance() && Clock::now() >= next_appearance_poll) {
                next_appearance_poll = Clock::now() + appearance_poll;
                driver.appearance_changed(settings.system_appearance(), Clock::now());
            }
            if ((driver.needs_redraw() || window.needs_present()) && !window.is_closing()) {
                if (!first_frame_shown)
                    spdlog::debug("start: drawing the first frame");
                window.render(false);
                // What a start costs is read off this line (the start benchmark waits for it).
                if (!first_frame_shown) {
                    first_frame_shown = true;
                    spdlog::info("first frame shown");
                    // The icon is drawn only now: it shows in the window manager's lists, not
                    // in the first frame, and drawing it (a typesetter of its own) took a core
                    // from the start. Its thread wakes the loop when the icon is ready.
                    if (window_settings.make_icon)
                        icon_ready = std::async(std::launch::async, [&window_settings, wake_event] {
                            std::optional<Icon> icon = window_settings.make_icon();
                            SDL_Event wake{};
                            wake.type = wake_event;
                            SDL_PushEvent(&wake);
                            return icon;
                        });
                }
            }
            if (icon_ready.valid() &&
                icon_ready.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                if (std::optional<Icon> icon = icon_ready.get())
                    set_window_icon(sdl.window.get(), *icon);
        }
        SDL_StopTextInput();
    }
    return {};
}

} // namespace darv::ui
