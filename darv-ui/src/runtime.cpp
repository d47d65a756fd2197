#include "darv/ui/runtime.h"

#include "cairo_pages.h"
#include "darv/ui/font.h"
#include "darv/ui/renderer.h"
#include "driver.h"
#include "sdl_events.h"
#include "x11_move.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cairo.h>
#include <spdlog/spdlog.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace darv::ui {

namespace {

// One thread that runs jobs in order; each result is handed back and the loop woken.
class Executor {
public:
    explicit Executor(Uint32 wake_event) : m_wake_event(wake_event) {
        // An SDL thread, so SDL's per-thread data is released when it ends.
        m_thread = SDL_CreateThread(
            [](void* self) {
                static_cast<Executor*>(self)->work();
                return 0;
            },
            "darv-executor", this);
    }
    ~Executor() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_ready.notify_all();
        if (m_thread)
            SDL_WaitThread(m_thread, nullptr);
    }
    void spawn(std::function<std::any()> job) {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_ready.notify_one();
    }
    std::vector<std::any> take_results() {
        std::lock_guard lock(m_mutex);
        std::vector<std::any> out = std::move(m_results);
        m_results.clear();
        return out;
    }

private:
    void work() {
        while (true) {
            std::function<std::any()> job;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
                if (m_stop)
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            std::any result = job();
            {
                std::lock_guard lock(m_mutex);
                m_results.push_back(std::move(result));
            }
            SDL_Event wake{};
            wake.type = m_wake_event;
            SDL_PushEvent(&wake);
        }
    }
    Uint32 m_wake_event;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<std::any()>> m_jobs;
    std::vector<std::any> m_results;
    bool m_stop = false;
    SDL_Thread* m_thread = nullptr;
};

class SdlClipboard : public Clipboard {
public:
    std::optional<std::string> read() override {
        if (!SDL_HasClipboardText())
            return std::nullopt;
        char* text = SDL_GetClipboardText();
        std::optional<std::string> out;
        if (text && *text)
            out = text;
        SDL_free(text);
        return out;
    }
    void write(std::string text) override { SDL_SetClipboardText(text.c_str()); }
};

// Page textures on the GPU: RGBA bytes, drawn without blending (pages are opaque).
class SdlTextureDevice : public TextureDevice, public PagePass {
public:
    SdlTextureDevice(SDL_Renderer* renderer, float scale) : m_renderer(renderer), m_scale(scale) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) == 0) {
            if (info.max_texture_width > 0)
                m_limits.width = std::uint32_t(info.max_texture_width);
            if (info.max_texture_height > 0)
                m_limits.height = std::uint32_t(info.max_texture_height);
        }
    }
    ~SdlTextureDevice() override {
        for (auto& [id, t] : m_textures)
            SDL_DestroyTexture(t);
    }
    void set_scale(float s) { m_scale = s; }
    TextureLimits max_texture_size() const override { return m_limits; }
    TextureId create_texture(std::uint32_t w, std::uint32_t h) override {
        SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888,
                                           SDL_TEXTUREACCESS_STREAMING, int(w), int(h));
        if (!t) {
            spdlog::warn("cannot create a {}x{} page texture: {}", w, h, SDL_GetError());
            return 0;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        TextureId id = m_next++;
        m_textures[id] = t;
        return id;
    }
    void update_texture(TextureId id, std::uint32_t top, std::uint32_t rows,
                        const std::uint8_t* pixels, std::size_t pitch) override {
        auto found = m_textures.find(id);
        if (found == m_textures.end())
            return;
        int w = 0;
        SDL_QueryTexture(found->second, nullptr, nullptr, &w, nullptr);
        SDL_Rect band{0, int(top), w, int(rows)};
        SDL_UpdateTexture(found->second, &band, pixels, int(pitch));
    }
    void destroy_texture(TextureId id) override {
        auto found = m_textures.find(id);
        if (found == m_textures.end())
            return;
        SDL_DestroyTexture(found->second);
        m_textures.erase(found);
    }
    void draw_texture(TextureId id, Rectangle b, Rectangle clip) override {
        auto found = m_textures.find(id);
        if (found == m_textures.end())
            return;
        Rectangle c = clip.intersection(b);
        SDL_Rect cr{int(std::floor(c.x * m_scale)), int(std::floor(c.y * m_scale)),
                    int(std::ceil(c.width * m_scale)), int(std::ceil(c.height * m_scale))};
        SDL_RenderSetClipRect(m_renderer, &cr);
        SDL_FRect dst{b.x * m_scale, b.y * m_scale, b.width * m_scale, b.height * m_scale};
        SDL_RenderCopyF(m_renderer, found->second, nullptr, &dst);
        SDL_RenderSetClipRect(m_renderer, nullptr);
    }

private:
    SDL_Renderer* m_renderer;
    float m_scale;
    TextureLimits m_limits;
    std::map<TextureId, SDL_Texture*> m_textures;
    TextureId m_next = 1;
};

// Pages of the GPU path: uploaded to textures, a hole cleared in the interface layer where
// each sits, drawn beneath that layer after the frame.
class SdlPageSink : public PageSink {
public:
    SdlPageSink(SDL_Renderer* renderer, float scale)
        : m_device(renderer, scale), m_pipeline(m_device), m_scale(scale) {}
    void set_scale(float s) {
        m_scale = s;
        m_device.set_scale(s);
    }
    void page(PagePrimitive& primitive, Rectangle bounds, Rectangle clip, cairo_t* cr) override {
        prepare_page_primitive(primitive, m_pipeline);
        primitive.raster.reset();
        m_drawn.push_back({primitive.key, bounds, clip});
        Rectangle c = clip.intersection(bounds);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_scale(cr, m_scale, m_scale);
        cairo_rectangle(cr, c.x, c.y, c.width, c.height);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    void draw_pages() {
        for (const Drawn& d : m_drawn)
            draw_page_primitive(d.key, m_pipeline, m_device, d.bounds, d.clip);
        m_drawn.clear();
        trim_page_textures(m_pipeline);
    }

private:
    struct Drawn {
        std::uint64_t key;
        Rectangle bounds, clip;
    };
    SdlTextureDevice m_device;
    PagePipeline m_pipeline;
    std::vector<Drawn> m_drawn;
    float m_scale;
};

SDL_SystemCursor system_cursor(Interaction i) {
    switch (i) {
    case Interaction::Pointer:
        return SDL_SYSTEM_CURSOR_HAND;
    case Interaction::Grab:
    case Interaction::Grabbing:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case Interaction::Text:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case Interaction::Crosshair:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case Interaction::NotAllowed:
        return SDL_SYSTEM_CURSOR_NO;
    case Interaction::ResizeHorizontal:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case Interaction::ResizeVertical:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case Interaction::Working:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

class Window : public Host {
public:
    Window(SDL_Window* window, SDL_Renderer* renderer, bool gpu, Settings& settings,
           Uint32 wake_event)
        : m_window(window), m_renderer(renderer), m_gpu(gpu), m_settings(settings),
          m_executor(wake_event), m_gpu_pages(renderer, 1) {}
    ~Window() override {
        if (m_frame_texture)
            SDL_DestroyTexture(m_frame_texture);
        for (auto& [k, c] : m_cursors)
            SDL_FreeCursor(c);
    }

    void attach(Driver& driver) { m_driver = &driver; }
    Clipboard& clipboard() override { return m_clipboard; }
    void window_action(const WindowAction& action) override;
    std::optional<Screenshot> screenshot() override { return render(true); }
    Appearance appearance() override { return m_settings.system_appearance(); }
    void spawn(std::function<std::any()> job) override { m_executor.spawn(std::move(job)); }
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
    void update_cursor();
    Executor& executor() { return m_executor; }
    bool is_closing() const { return m_closing; }

private:
    SDL_Window* m_window;
    SDL_Renderer* m_renderer;
    bool m_gpu;
    Settings& m_settings;
    Executor m_executor;
    SdlClipboard m_clipboard;
    Driver* m_driver = nullptr;
    std::string m_title;
    SDL_Texture* m_frame_texture = nullptr;
    int m_frame_w = 0, m_frame_h = 0;
    RenderCache m_cache;
    CairoPageSink m_cpu_pages;
    SdlPageSink m_gpu_pages;
    std::map<SDL_SystemCursor, SDL_Cursor*> m_cursors;
    bool m_closing = false;
};

void Window::window_action(const WindowAction& action) {
    switch (action.kind) {
    case WindowAction::Kind::Close:
        m_closing = true;
        break;
    case WindowAction::Kind::ToggleMaximize:
        if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED)
            SDL_RestoreWindow(m_window);
        else
            SDL_MaximizeWindow(m_window);
        break;
    case WindowAction::Kind::SetMode:
        SDL_SetWindowFullscreen(
            m_window, action.mode == WindowMode::Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        break;
    case WindowAction::Kind::Drag: {
        // SDL2 cannot start a system move; on X11 ask the window manager directly.
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(m_window, &info) || info.subsystem != SDL_SYSWM_X11) {
            spdlog::debug("window drag is not available on this video driver");
            break;
        }
        SDL_CaptureMouse(SDL_FALSE);
        x11_start_window_move(info.info.x11.display, info.info.x11.window);
        break;
    }
    }
}

std::optional<Screenshot> Window::render(bool capture) {
    Instant now = Clock::now();
    m_driver->prepare_frame(now);
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(m_renderer, &dw, &dh);
    Size logical = logical_size();
    float scale = logical.width > 0 ? float(dw) / logical.width : 1;
    if (dw <= 0 || dh <= 0)
        return std::nullopt;
    if (!m_frame_texture || dw != m_frame_w || dh != m_frame_h) {
        if (m_frame_texture)
            SDL_DestroyTexture(m_frame_texture);
        m_frame_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, dw, dh);
        m_frame_w = dw;
        m_frame_h = dh;
        if (m_gpu)
            SDL_SetTextureBlendMode(
                m_frame_texture, SDL_ComposeCustomBlendMode(
                                     SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                     SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                     SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD));
        else
            SDL_SetTextureBlendMode(m_frame_texture, SDL_BLENDMODE_NONE);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, dw, dh);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    PageSink* pages = nullptr;
    if (m_gpu) {
        m_gpu_pages.set_scale(scale);
        pages = &m_gpu_pages;
    } else {
        m_cpu_pages.set_scale(scale);
        pages = &m_cpu_pages;
    }
    Renderer renderer(cr, scale, m_cache, pages);
    m_driver->draw(renderer);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    SDL_UpdateTexture(m_frame_texture, nullptr, cairo_image_surface_get_data(surface),
                      cairo_image_surface_get_stride(surface));
    cairo_surface_destroy(surface);

    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (m_gpu)
        m_gpu_pages.draw_pages();
    else
        m_cpu_pages.end_frame();
    SDL_RenderCopy(m_renderer, m_frame_texture, nullptr, nullptr);
    std::optional<Screenshot> shot;
    if (capture) {
        Screenshot s;
        s.width = std::uint32_t(dw);
        s.height = std::uint32_t(dh);
        s.rgba.resize(std::size_t(dw) * dh * 4);
        if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, s.rgba.data(),
                                 dw * 4) == 0)
            shot = std::move(s);
    }
    SDL_RenderPresent(m_renderer);
    update_cursor();
    return shot;
}

void Window::update_cursor() {
    SDL_SystemCursor id = system_cursor(m_driver->ui().mouse_interaction());
    auto& cursor = m_cursors[id];
    if (!cursor)
        cursor = SDL_CreateSystemCursor(id);
    if (cursor && SDL_GetCursor() != cursor)
        SDL_SetCursor(cursor);
}

struct SdlSession {
    bool video = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ~SdlSession() {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        if (video)
            SDL_Quit();
    }
};

// Whether the renderer can blend premultiplied pixels; the software renderer cannot.
bool supports_premultiplied(SDL_Renderer* renderer) {
    SDL_Texture* probe =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 1, 1);
    if (!probe)
        return false;
    int rc = SDL_SetTextureBlendMode(
        probe,
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                   SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                   SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD));
    SDL_DestroyTexture(probe);
    return rc == 0;
}

} // namespace

Result<void> run_program(Settings settings, WindowSettings window_settings,
                         std::unique_ptr<ErasedProgram> program) {
    SdlSession sdl;
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return darv::unexpected(
            Error{std::string("cannot start the video system: ") + SDL_GetError()});
    sdl.video = true;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (window_settings.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (!window_settings.decorations)
        flags |= SDL_WINDOW_BORDERLESS;
    if (!window_settings.visible)
        flags |= SDL_WINDOW_HIDDEN;
    sdl.window =
        SDL_CreateWindow("Darv", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         int(window_settings.size.width), int(window_settings.size.height), flags);
    if (!sdl.window)
        return darv::unexpected(Error{std::string("cannot create the window: ") + SDL_GetError()});
    if (window_settings.min_size)
        SDL_SetWindowMinimumSize(sdl.window, int(window_settings.min_size->width),
                                 int(window_settings.min_size->height));
    if (window_settings.icon) {
        Icon& icon = *window_settings.icon;
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), int(icon.width), int(icon.height),
                                               32, int(icon.width * 4), SDL_PIXELFORMAT_ABGR8888);
        if (s) {
            SDL_SetWindowIcon(sdl.window, s);
            SDL_FreeSurface(s);
        }
    }
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl.renderer)
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer)
        return darv::unexpected(
            Error{std::string("cannot create the renderer: ") + SDL_GetError()});
    bool gpu = supports_premultiplied(sdl.renderer);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdl.renderer, &info) == 0)
        spdlog::info("renderer {}: {}", info.name,
                     gpu ? "page textures under the interface layer"
                         : "whole frame composed in Cairo");

    auto fonts = FontSystem::create(settings.fonts, settings.default_family);
    if (!fonts)
        return darv::unexpected(fonts.error());
    Uint32 wake_event = SDL_RegisterEvents(1);
    {
        Window window(sdl.window, sdl.renderer, gpu, settings, wake_event);
        Driver driver(window, **fonts, std::move(program), settings.default_text_size);
        window.attach(driver);
        EventTranslator translator;
        SDL_StartTextInput();
        driver.boot(window.logical_size(), Clock::now());
        bool close_requested = false;
        // The system appearance has no change event in SDL2: ask it now and then while the
        // program listens for changes.
        constexpr auto appearance_poll = std::chrono::seconds(2);
        Instant next_appearance_poll = Clock::now() + appearance_poll;
        while (!window.is_closing() &&
               !(close_requested && window_settings.exit_on_close_request)) {
            // Sleep until an event, the next timer, or the next requested redraw.
            int timeout = driver.needs_redraw() ? 0 : 1000;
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
                for (const Event& ev : translator.translate(e, now)) {
                    if (std::holds_alternative<WindowCloseRequested>(ev))
                        close_requested = true;
                    driver.handle_event(ev, now);
                }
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
            if (driver.needs_redraw() && !window.is_closing())
                window.render(false);
        }
        SDL_StopTextInput();
    }
    return {};
}

} // namespace darv::ui
