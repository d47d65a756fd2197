#include "sdl_window.h"

#include "handles.h"
#include "x11_full_screen.h"
#include "x11_move.h"

#include <SDL_syswm.h>
#include <cairo.h>
#include <spdlog/spdlog.h>


#include <cstdlib>
#include <cstring>
#include <ctime>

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

// SDL has no closed hand among its system cursors: a 16 × 16 one drawn here, white with a
// black outline ('#' black, '.' white, ' ' clear).
SDL_Cursor* grabbing_cursor() {
    static const char* rows[16] = {
        "                ", "                ", "                ", "                ",
        "    ## ## ##    ", "   #..#..#..##  ", "   #........#.# ", "  ##.........#. ",
        " #.#..........# ", " #............# ", "  #...........# ", "   #.........#  ",
        "    #........#  ", "     #......#   ", "     #......#   ", "                "};
    Uint8 data[32] = {}, mask[32] = {};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            char c = rows[y][x];
            Uint8 bit = Uint8(0x80 >> (x % 8));
            if (c == '#')
                data[y * 2 + x / 8] |= bit;
            if (c != ' ')
                mask[y * 2 + x / 8] |= bit;
        }
    SDL_Cursor* cursor = SDL_CreateCursor(data, mask, 16, 16, 8, 8);
    return cursor ? cursor : SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL);
}

// CLOCK_MONOTONIC in nanoseconds: the clock another process reads too, so a benchmark can set a
// present beside the moment it sent a key.
long long monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

SdlWindow::~SdlWindow() = default;

void SdlWindow::window_action(const WindowAction& action) {
    // A window that changes its mode or size shows the next frame whole, changed or not.
    expose();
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
    case WindowAction::Kind::SetMode: {
        const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (action.mode == WindowMode::Fullscreen) {
            if (!full) {
                SDL_GetWindowSize(m_window, &m_windowed_width, &m_windowed_height);
                SDL_GetWindowPosition(m_window, &m_windowed_x, &m_windowed_y);
            }
            SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            // SDL leaves full screen on X to the window manager and takes it as done. With no
            // manager to do it (or one that does not), the window would keep its size while
            // frames are drawn for the screen's: only a corner of them would show.
            if (!full)
                m_placed_full_screen = cover_screen_without_manager();
        } else if (full) {
            SDL_SetWindowFullscreen(m_window, 0);
            // Without a window manager (or with some) X gives the window back at the screen's
            // size: ask for the size it had.
            int w = 0, h = 0;
            SDL_GetWindowSize(m_window, &w, &h);
            if (m_windowed_width > 0 && (w != m_windowed_width || h != m_windowed_height))
                SDL_SetWindowSize(m_window, m_windowed_width, m_windowed_height);
            // And where it was, when full screen moved it there itself.
            if (m_placed_full_screen)
                SDL_SetWindowPosition(m_window, m_windowed_x, m_windowed_y);
            m_placed_full_screen = false;
        }
        break;
    }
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

bool SdlWindow::cover_screen_without_manager() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(m_window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    if (x11_manager_does_full_screen(info.info.x11.display, info.info.x11.window))
        return false;
    SDL_Rect screen;
    const int display = SDL_GetWindowDisplayIndex(m_window);
    if (display < 0 || SDL_GetDisplayBounds(display, &screen) != 0)
        return false;
    spdlog::debug("no window manager makes windows full screen: covering {}x{} at {},{}",
                  screen.w, screen.h, screen.x, screen.y);
    x11_cover_area(info.info.x11.display, info.info.x11.window, screen.x, screen.y, screen.w,
                   screen.h);
    return true;
}

bool SdlWindow::ensure_frame_surfaces(int dw, int dh) {
    if (m_frame_surface && dw == m_frame_w && dh == m_frame_h && (m_frame_texture || !m_renderer))
        return true;
    m_frame_surface.reset(make_image_surface(dw, dh));
    m_painter.forget();
    m_texture_filled = false;
    m_on_screen = false;
    m_frame_w = dw;
    m_frame_h = dh;
    if (!m_renderer)
        return true;
    m_frame_texture.reset(SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, dw, dh));
    if (!m_frame_texture) {
        // Try again at the next frame; the window stays as it was drawn last.
        spdlog::warn("cannot create a {}x{} frame texture: {}", dw, dh, SDL_GetError());
        m_frame_surface.reset();
        return false;
    }
    if (m_gpu)
        SDL_SetTextureBlendMode(
            m_frame_texture.get(),
            SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                       SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                       SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                       SDL_BLENDOPERATION_ADD));
    else
        SDL_SetTextureBlendMode(m_frame_texture.get(), SDL_BLENDMODE_NONE);
    return true;
}

std::optional<std::pair<int, int>> SdlWindow::frame_size() {
    int dw = 0, dh = 0;
    if (m_renderer) {
        SDL_GetRendererOutputSize(m_renderer, &dw, &dh);
    } else if (SDL_Surface* surface = m_window_surface.surface()) {
        dw = surface->w;
        dh = surface->h;
    }
    if (dw <= 0 || dh <= 0)
        return std::nullopt;
    return std::pair{dw, dh};
}

void SdlWindow::prepare_frame_surfaces() {
    const auto size = frame_size();
    if (!size || !ensure_frame_surfaces(size->first, size->second))
        return;
    // Written once now, while the boot is still on its way, so that the first frame does not
    // take the faults of its fresh memory.
    cairo_surface_t* s = m_frame_surface.get();
    cairo_surface_flush(s);
    if (unsigned char* data = cairo_image_surface_get_data(s))
        std::memset(data, 0,
                    std::size_t(cairo_image_surface_get_stride(s)) *
                        std::size_t(cairo_image_surface_get_height(s)));
    cairo_surface_mark_dirty(s);
}

std::optional<Screenshot> SdlWindow::render(bool capture) {
    Instant now = Clock::now();
    m_exposed = false;
    // Going full screen, X without a window manager (and some managers) changes the window's
    // size before its size event arrives, or sends none: a frame laid out for the old size
    // would leave a transparent band. Lay out for the size that is drawn.
    const Size drawn = logical_size();
    if (drawn.width > 0 && drawn.height > 0 && drawn != m_driver->window_size())
        m_driver->handle_event(WindowResized{drawn}, now);
    m_driver->prepare_frame(now);
    const auto size = frame_size();
    if (!size)
        return std::nullopt;
    const auto [dw, dh] = *size;
    Size logical = logical_size();
    float scale = logical.width > 0 ? float(dw) / logical.width : 1;
    if (!ensure_frame_surfaces(dw, dh))
        return std::nullopt;
    // One frame surface, kept while the size stays, painted where the frame changed.
    PageSink* pages = nullptr;
    if (m_gpu) {
        m_gpu_pages.set_scale(scale);
        pages = &m_gpu_pages;
    } else {
        m_cpu_pages.set_scale(scale);
        pages = &m_cpu_pages;
    }
    FramePainter::Target target;
    target.surface = m_frame_surface.get();
    target.scale = scale;
    target.cache = &m_cache;
    target.pages = pages;
    target.pages_in_frame = !m_gpu;
    target.antialias = m_settings.antialiasing;
    const FramePainter::Painted painted = m_painter.paint(*m_driver, target);
    m_cache.end_frame();
    ++m_frames_drawn;
    const bool pages_changed = m_gpu && m_gpu_pages.has_changed_textures();
    if (m_on_screen && !capture && painted.boxes.empty() && !pages_changed) {
        // The window already shows these pixels.
        if (m_gpu)
            m_gpu_pages.skip_pages();
        else
            m_cpu_pages.end_frame();
        update_cursor();
        if (m_log_presents)
            spdlog::info("frame not presented: unchanged");
        return std::nullopt;
    }
    std::optional<Screenshot> shot = m_renderer
                                         ? present_through_renderer(painted.boxes, dw, dh, capture)
                                         : present_through_surface(painted.boxes, capture);
    update_cursor();
    return shot;
}

std::optional<Screenshot> SdlWindow::present_through_renderer(const std::vector<PixelBox>& painted,
                                                              int width, int height, bool capture) {
    upload_frame(painted, width, height);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (m_gpu)
        m_gpu_pages.draw_pages();
    else
        m_cpu_pages.end_frame();
    SDL_RenderCopy(m_renderer, m_frame_texture.get(), nullptr, nullptr);
    std::optional<Screenshot> shot;
    if (capture) {
        Screenshot s;
        s.width = std::uint32_t(width);
        s.height = std::uint32_t(height);
        s.rgba.resize(std::size_t(width) * height * 4);
        if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, s.rgba.data(),
                                 width * 4) == 0)
            shot = std::move(s);
    }
    SDL_RenderPresent(m_renderer);
    m_on_screen = m_texture_filled;
    log_present(painted);
    return shot;
}

std::optional<Screenshot> SdlWindow::present_through_surface(const std::vector<PixelBox>& painted,
                                                             bool capture) {
    m_cpu_pages.end_frame();
    // The frame surface holds the whole frame as it is shown: a capture reads it there.
    std::optional<Screenshot> shot;
    if (capture)
        shot = screenshot_of(m_frame_surface.get());
    // A capture of a frame the window already shows presents nothing.
    if (m_on_screen && painted.empty())
        return shot;
    const bool boxes = m_on_screen;
    m_on_screen = m_window_surface.present(m_frame_surface.get(), m_on_screen ? &painted : nullptr);
    log_present(boxes ? painted : std::vector<PixelBox>{});
    return shot;
}

void SdlWindow::log_present(const std::vector<PixelBox>& painted) {
    ++m_frames_presented;
    if (!m_log_presents)
        return;
    // The pixels painted again, for a reader that asks why a frame cost what it did; none
    // counted when the whole frame went.
    std::int64_t pixels = 0;
    for (const PixelBox& b : painted)
        pixels += std::int64_t(b.x1 - b.x0) * std::int64_t(b.y1 - b.y0);
    spdlog::info("frame presented at {} ({} boxes, {} pixels painted)", monotonic_ns(),
                 painted.size(), pixels);
}

void SdlWindow::upload_frame(const std::vector<PixelBox>& painted, int width, int height) {
    cairo_surface_t* drawn = m_frame_surface.get();
    std::uint8_t* pixels = cairo_image_surface_get_data(drawn);
    const int stride = cairo_image_surface_get_stride(drawn);
    bool uploaded = true;
    if (!m_texture_filled) {
        uploaded = SDL_UpdateTexture(m_frame_texture.get(), nullptr, pixels, stride) == 0;
    } else {
        for (const PixelBox& b : painted) {
            const SDL_Rect box{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
            if (box.w <= 0 || box.h <= 0 || b.x1 > width || b.y1 > height)
                continue;
            uploaded = SDL_UpdateTexture(m_frame_texture.get(), &box,
                                         pixels + std::size_t(b.y0) * std::size_t(stride) +
                                             std::size_t(b.x0) * 4,
                                         stride) == 0 &&
                       uploaded;
        }
    }
    if (!uploaded)
        spdlog::warn("cannot upload the frame: {}", SDL_GetError());
    // A failed upload leaves the texture unknown: the next frame uploads whole.
    m_texture_filled = uploaded;
}

void SdlWindow::update_cursor() {
    Interaction interaction = m_driver->ui().mouse_interaction();
    SdlCursorPtr& cursor = m_cursors[interaction];
    if (!cursor)
        cursor.reset(interaction == Interaction::Grabbing
                         ? grabbing_cursor()
                         : SDL_CreateSystemCursor(system_cursor(interaction)));
    if (cursor && SDL_GetCursor() != cursor.get())
        SDL_SetCursor(cursor.get());
}

} // namespace darv::ui
