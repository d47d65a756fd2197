#pragma once

// The runtime's one window: the host the driver talks to, and the frame composer that draws
// the interface with Cairo and presents it through the SDL renderer.

#include "cairo_pages.h"
#include "darv/ui/renderer.h"
#include "driver.h"
#include "executor.h"
#include "frame_painter.h"
#include "handles.h"
#include "page_sink.h"

#include <SDL.h>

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
    SdlWindow(SDL_Window* window, SDL_Renderer* renderer, bool gpu, Settings& settings,
              Uint32 wake_event)
        : m_window(window), m_renderer(renderer), m_gpu(gpu), m_settings(settings),
          m_executor([wake_event] {
              SDL_Event wake{};
              wake.type = wake_event;
              SDL_PushEvent(&wake);
          }),
          m_gpu_pages(renderer, 1) {}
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
    std::optional<Screenshot> render(bool capture);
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
    // Brings the frame texture up to the frame surface by the boxes painted again (all of it
    // when the texture is new or an upload failed).
    void upload_frame(const std::vector<PixelBox>& painted, int width, int height);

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
    int m_frame_w = 0, m_frame_h = 0;
    RenderCache m_cache;
    CairoPageSink m_cpu_pages;
    SdlPageSink m_gpu_pages;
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
