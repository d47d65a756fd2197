#include "cairo_pages.h"

#include <cairo.h>

#include <cstring>

namespace darv::ui {

CairoTextureDevice::~CairoTextureDevice() = default;

TextureId CairoTextureDevice::create_texture(std::uint32_t width, std::uint32_t height) {
    TextureId id = m_next++;
    m_textures[id].reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height)));
    return id;
}

void CairoTextureDevice::update_texture(TextureId texture, std::uint32_t top, std::uint32_t rows,
                                        const std::uint8_t* pixels, std::size_t pitch) {
    auto found = m_textures.find(texture);
    if (found == m_textures.end())
        return;
    cairo_surface_t* s = found->second.get();
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    std::uint8_t* data = cairo_image_surface_get_data(s);
    for (std::uint32_t y = 0; y < rows && int(top + y) < h; ++y) {
        const std::uint8_t* src = pixels + y * pitch;
        auto* dst = reinterpret_cast<std::uint32_t*>(data + std::size_t(top + y) * stride);
        for (int x = 0; x < w; ++x, src += 4)
            dst[x] = std::uint32_t(src[3]) << 24 | std::uint32_t(src[0]) << 16 |
                     std::uint32_t(src[1]) << 8 | src[2];
    }
    cairo_surface_mark_dirty(s);
}

void CairoTextureDevice::destroy_texture(TextureId texture) {
    auto found = m_textures.find(texture);
    if (found == m_textures.end())
        return;
    m_textures.erase(found);
}

void CairoTextureDevice::draw_texture(TextureId texture, Rectangle b, Rectangle clip) {
    auto found = m_textures.find(texture);
    if (found == m_textures.end() || !m_cr || !(b.width > 0) || !(b.height > 0))
        return;
    cairo_surface_t* s = found->second.get();
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_scale(m_cr, m_scale, m_scale);
    Rectangle c = clip.intersection(b);
    cairo_rectangle(m_cr, c.x, c.y, c.width, c.height);
    cairo_clip(m_cr);
    cairo_translate(m_cr, b.x, b.y);
    cairo_scale(m_cr, b.width / cairo_image_surface_get_width(s),
                b.height / cairo_image_surface_get_height(s));
    cairo_set_source_surface(m_cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

void CairoPageSink::page(PagePrimitive& primitive, Rectangle bounds, Rectangle clip, cairo_t* cr) {
    prepare_page_primitive(primitive, m_pipeline);
    // The texture holds the pixels now; letting go lets the shell change the raster in place.
    primitive.raster.reset();
    m_device.set_target(cr, m_scale);
    draw_page_primitive(primitive.key, m_pipeline, m_device, bounds, clip);
}

Screenshot screenshot_of(cairo_surface_t* surface) {
    Screenshot shot;
    screenshot_into(surface, shot);
    return shot;
}

void screenshot_into(cairo_surface_t* surface, Screenshot& shot) {
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    shot.width = std::uint32_t(w);
    shot.height = std::uint32_t(h);
    shot.rgba.resize(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = row[x];
            std::uint8_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            std::uint8_t* out = &shot.rgba[(std::size_t(y) * w + x) * 4];
            if (a > 0 && a < 255) {
                r = std::uint8_t(std::min(255, r * 255 / a));
                g = std::uint8_t(std::min(255, g * 255 / a));
                b = std::uint8_t(std::min(255, b * 255 / a));
            }
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = a;
        }
    }
}

} // namespace darv::ui
