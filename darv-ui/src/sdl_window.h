#pragma once

// The runtime's one window: the host the driver talks to, and the frame composer that draws
// the interface with Cairo and presents it, either through the window's own surface (the whole
// frame composed in Cairo, only its changed boxes sent to the screen) or through an SDL
// renderer (page textures under the interface layer).

#include "cairo_pages.h"
#include "darv/ui/renderer.h"
#include "driver.h"
#include "executor.h"
#include "frame_painter.h"
#include "handles.h"
#include "page_sink.h"
#include "window_surface.h"

#include <SDL.h>

#include <cstdlib>
#include <map>

namespace darv::ui {

class SdlClipboard : public Clipboard {
public:
    std::optional<std::string> read() override {
        if (!SDL_HasClipboardText())
            return std::nullopt;
        SdlCharPtr text(SDL_GetClipboardText());
        std::optional<std::string> out;
        if (text && *text)
            out = text.get();
        return out;
    }
    void write(std::string text) override { SDL_SetClipboardText(text.c_str()); }
};

class SdlWindow : public Host {
public:
    // Presents through `renderer`, or through the window's own surface when there is none.
    SdlWindow(SDL_Window* window, SDL_Renderer* renderer, bool gpu, Settings& settings,
              Uint32 wake_event)
        : m_window(window), m_renderer(renderer), m_gpu(gpu && renderer), m_settings(settings),
          m_executor([wake_event] {
              SDL_Event wake{};
              wake.type = wake_event;
              SDL_PushEvent(&wake);
          }),
          m_gpu_pages(renderer, 1), m_window_surface(window) {}
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void attach(Driver& driver) { m_driver = &driver; }
    Clipboard& clipboard() override { return m_clipboard; }
    void window_action(const WindowAction& action) override;
    std::optional<Screenshot> screenshot() override { return render(true); }
    Appearance appearance() override { return m_settings.system_appearance(); }
    void spawn(std::function<std::any()> job) override { m_executor.spawn(std::move(job)); }
    void spawn(std::function<std::any()> job, JobKind kind) override {
        m_executor.spawn(std::move(job), kind);
    }
    void set_title(const std::string& title) override {
        if (title != m_title) {
            m_title = title;
            SDL_SetWindowTitle(m_window, title.c_str());
        }
    }
    void set_input_method(const std::optional<InputMethodRequest>& request) override {
        if (!request)
            return;
        SDL_Rect r{int(request->caret.x), int(request->caret.y),
                   std::max(1, int(request->caret.width)), std::max(1, int(request->caret.height))};
        SDL_SetTextInputRect(&r);
    }

    Size logical_size() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        return {float(w), float(h)};
    }
    // Draws the driver's next frame and presents it when it differs from the frame on screen
    // (or when `capture` asks for its pixels); answers the pixels when captured.
    std::optional<Screenshot> render(bool capture);
    // The window lost what it showed (it was uncovered or shown again): the next frame is
    // presented whole whatever it holds.
    void expose() {
        m_on_screen = false;
        m_exposed = true;
        m_window_surface.forget();
    }
    // Whether the window was exposed since the last frame drawn.
    bool needs_present() const { return m_exposed; }
    // Frames drawn, and of those the frames presented, since the start.
    std::uint64_t frames_drawn() const { return m_frames_drawn; }
    std::uint64_t frames_presented() const { return m_frames_presented; }
    // Makes the frame's surfaces and texture for the renderer's present size ahead of the first
    // frame, with their memory written once, for a start that waits on other work meanwhile.
    void prepare_frame_surfaces();
    void update_cursor();
    Executor& executor() { return m_executor; }
    bool is_closing() const { return m_closing; }

private:
    // The frame's surfaces and texture at this size, made anew when the size changed; false
    // when the texture cannot be made.
    bool ensure_frame_surfaces(int dw, int dh);
    // The frame's size in device pixels: the renderer's output, or the window surface's.
    std::optional<std::pair<int, int>> frame_size();
    // Brings the frame texture up to the frame surface by the boxes painted again (all of it
    // when the texture is new or an upload failed).
    void upload_frame(const std::vector<PixelBox>& painted, int width, int height);
    // Presents the frame painted through the renderer, and through the window surface.
    std::optional<Screenshot> present_through_renderer(const std::vector<PixelBox>& painted,
                                                       int width, int height, bool capture);
    std::optional<Screenshot> present_through_surface(const std::vector<PixelBox>& painted,
                                                      bool capture);
    void log_present(const std::vector<PixelBox>& painted);

    SDL_Window* m_window;
    SDL_Renderer* m_renderer;
    bool m_gpu;
    Settings& m_settings;
    Executor m_executor;
    SdlClipboard m_clipboard;
    Driver* m_driver = nullptr;
    std::string m_title;
    SdlTexturePtr m_frame_texture;
    // The interface layer, kept between frames and painted where it changed.
    CairoSurfacePtr m_frame_surface;
    FramePainter m_painter;
    bool m_texture_filled = false;
    // Whether the window shows the last frame painted; a frame that paints nothing anew and
    // changes no page texture is then not presented at all (the present through software
    // OpenGL copies the whole window, a good part of a key's time).
    bool m_on_screen = false;
    bool m_exposed = false;
    // Each present logged with its time on the monotonic clock, and each frame drawn but not
    // presented, for the benchmarks that time a key to its frame (DARV_LOG_PRESENTS set).
    bool m_log_presents = std::getenv("DARV_LOG_PRESENTS") != nullptr;
    std::uint64_t m_frames_drawn = 0;
    std::uint64_t m_frames_presented = 0;
    int m_frame_w = 0, m_frame_h = 0;
    RenderCache m_cache;
    CairoPageSink m_cpu_pages;
    SdlPageSink m_gpu_pages;
    WindowSurface m_window_surface;
    std::map<Interaction, SdlCursorPtr> m_cursors;
    bool m_closing = false;
    // Covers the screen with the window where no window manager does it for full screen;
    // whether it did.
    bool cover_screen_without_manager();

    // The window's size and place before it went full screen, given back when it leaves.
    int m_windowed_width = 0;
    int m_windowed_height = 0;
    int m_windowed_x = 0;
    int m_windowed_y = 0;
    // Whether full screen was made here rather than by a window manager.
    bool m_placed_full_screen = false;
};

} // namespace darv::ui
