#include "sdl_window.h"

#include "x11_move.h"

#include <SDL_syswm.h>
#include <cairo.h>
#include <spdlog/spdlog.h>

namespace darv::ui {

namespace {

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

} // namespace

SdlWindow::~SdlWindow() {
    if (m_frame_texture)
        SDL_DestroyTexture(m_frame_texture);
    for (auto& [k, c] : m_cursors)
        SDL_FreeCursor(c);
}

void SdlWindow::window_action(const WindowAction& action) {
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

std::optional<Screenshot> SdlWindow::render(bool capture) {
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

void SdlWindow::update_cursor() {
    SDL_SystemCursor id = system_cursor(m_driver->ui().mouse_interaction());
    auto& cursor = m_cursors[id];
    if (!cursor)
        cursor = SDL_CreateSystemCursor(id);
    if (cursor && SDL_GetCursor() != cursor)
        SDL_SetCursor(cursor);
}

} // namespace darv::ui
