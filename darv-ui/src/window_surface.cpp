#include "window_surface.h"

#include <cairo.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>

namespace darv::ui {

bool WindowSurface::present(cairo_surface_t* frame, const std::vector<PixelBox>* boxes) {
    SDL_Surface* target = surface();
    if (!target) {
        spdlog::warn("the window has no surface to present to: {}", SDL_GetError());
        forget();
        return false;
    }
    cairo_surface_flush(frame);
    const int width = std::min(cairo_image_surface_get_width(frame), target->w);
    const int height = std::min(cairo_image_surface_get_height(frame), target->h);
    const Shown now{target, target->pixels, target->w, target->h};
    std::vector<SDL_Rect> rects;
    if (boxes && now == m_shown) {
        rects.reserve(boxes->size());
        for (const PixelBox& b : *boxes) {
            const int x0 = std::clamp(b.x0, 0, width), x1 = std::clamp(b.x1, 0, width);
            const int y0 = std::clamp(b.y0, 0, height), y1 = std::clamp(b.y1, 0, height);
            if (x0 < x1 && y0 < y1)
                rects.push_back({x0, y0, x1 - x0, y1 - y0});
        }
        if (rects.empty())
            return true;
    } else {
        rects.push_back({0, 0, width, height});
    }
    const int from_pitch = cairo_image_surface_get_stride(frame);
    const std::uint8_t* from = cairo_image_surface_get_data(frame);
    const int bytes_per_pixel = target->format->BytesPerPixel;
    // Native ARGB32 words are SDL's ARGB8888, and a window surface of the usual 24-bit visual
    // (RGB888) has the same words with the top byte unused: rows are copied as they are. SDL
    // converts between the two pixel by pixel, which cost a millisecond for a page's worth.
    const SDL_PixelFormatEnum format = SDL_PixelFormatEnum(target->format->format);
    const bool same_words = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    bool copied = SDL_LockSurface(target) == 0;
    for (const SDL_Rect& r : rects) {
        if (!copied)
            break;
        const std::uint8_t* in =
            from + std::size_t(r.y) * std::size_t(from_pitch) + std::size_t(r.x) * 4;
        std::uint8_t* out = static_cast<std::uint8_t*>(target->pixels) +
                            std::size_t(r.y) * std::size_t(target->pitch) +
                            std::size_t(r.x) * std::size_t(bytes_per_pixel);
        if (same_words) {
            for (int y = 0; y < r.h; ++y)
                std::memcpy(out + std::size_t(y) * std::size_t(target->pitch),
                            in + std::size_t(y) * std::size_t(from_pitch), std::size_t(r.w) * 4);
        } else {
            copied = SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, in, from_pitch, format,
                                       out, target->pitch) == 0;
        }
    }
    SDL_UnlockSurface(target);
    if (!copied || SDL_UpdateWindowSurfaceRects(m_window, rects.data(), int(rects.size())) != 0) {
        spdlog::warn("cannot present the frame: {}", SDL_GetError());
        forget();
        return false;
    }
    // A frame narrower or shorter than the surface leaves part of it unknown.
    m_shown = width == target->w && height == target->h ? now : Shown{};
    return true;
}

} // namespace darv::ui
