#include "cairo_pages.h"

#include <cairo.h>
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace darv::ui {

namespace {

// Word-wide channel swaps (the same one in both directions: red and blue trade places) that the
// compiler turns into vector code; the per-byte loops they replace cost a millisecond a frame.
// Byte order: RGBA bytes read as a little-endian word are Cairo's ARGB with red and blue swapped.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint32_t swap_red_blue(std::uint32_t p) {
    return (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
}

// Straight RGBA bytes (a page raster) into a row of Cairo's native-endian ARGB words.
void rgba_row_to_argb(const std::uint8_t* src, std::uint32_t* dst, int width) {
    for (int x = 0; x < width; ++x) {
        std::uint32_t p;
        std::memcpy(&p, src + std::size_t(x) * 4, 4);
        dst[x] = swap_red_blue(p);
    }
}

// A row of premultiplied ARGB words into straight RGBA bytes; only translucent pixels need the
// division, and a frame has few of them.
void argb_row_to_rgba(const std::uint32_t* src, std::uint8_t* dst, int width) {
    std::uint32_t translucent = 0;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = src[x];
        const std::uint32_t a = p >> 24;
        translucent |= std::uint32_t(a - 1u < 254u);
        const std::uint32_t q = swap_red_blue(p);
        std::memcpy(dst + std::size_t(x) * 4, &q, 4);
    }
    if (!translucent)
        return;
    for (int x = 0; x < width; ++x) {
        std::uint8_t* out = dst + std::size_t(x) * 4;
        const int a = out[3];
        if (a > 0 && a < 255)
            for (int c = 0; c < 3; ++c)
                out[c] = std::uint8_t(std::min(255, out[c] * 255 / a));
    }
}

} // namespace

namespace {

// A mapping of its own for a large surface: memory the kernel hands out cleared, so nothing is
// written before the surface's first drawing (clearing a page picture's 14 MB first was a pass
// over memory the first frame did not need).
struct Mapping {
    void* start = nullptr;
    std::size_t bytes = 0;
};

void unmap(void* mapping) {
    auto* m = static_cast<Mapping*>(mapping);
    munmap(m->start, m->bytes);
    delete m;
}

} // namespace

cairo_surface_t* make_image_surface(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    constexpr std::size_t huge_page = std::size_t(2) << 20;
    const std::size_t bytes = stride > 0 && height > 0 ? std::size_t(stride) * std::size_t(height) : 0;
    // Below a few huge pages the hint saves little, and a small surface may share its pages.
    if (bytes < 2 * huge_page)
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // One huge page more than the pixels need, so that they can start on a huge page's edge.
    const std::size_t rounded = (bytes + huge_page - 1) / huge_page * huge_page;
    const std::size_t mapped = rounded + huge_page;
    void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    auto* pixels = reinterpret_cast<unsigned char*>((address + huge_page - 1) & ~(huge_page - 1));
#ifdef MADV_HUGEPAGE
    madvise(pixels, rounded, MADV_HUGEPAGE);
#endif
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    static cairo_user_data_key_t owned_pixels;
    auto* mapping = new Mapping{start, mapped};
    if (cairo_surface_set_user_data(surface, &owned_pixels, mapping, unmap) !=
        CAIRO_STATUS_SUCCESS) {
        // The surface would outlive its pixels: it goes, and cairo's own takes its place.
        cairo_surface_destroy(surface);
        unmap(mapping);
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    return surface;
}

CairoTextureDevice::~CairoTextureDevice() = default;

TextureId CairoTextureDevice::create_texture(std::uint32_t width, std::uint32_t height) {
    TextureId id = m_next++;
    m_textures[id].surface.reset(make_image_surface(int(width), int(height)));
    return id;
}

void CairoTextureDevice::update_texture(TextureId texture, std::uint32_t top, std::uint32_t rows,
                                        const std::uint8_t* pixels, std::size_t pitch) {
    auto found = m_textures.find(texture);
    if (found == m_textures.end())
        return;
    Texture& t = found->second;
    cairo_surface_t* s = t.surface.get();
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const std::uint32_t bottom = std::min<std::uint32_t>(top + rows, std::uint32_t(h));
    if (top < bottom) {
        t.dirty_top = t.dirty ? std::min(t.dirty_top, top) : top;
        t.dirty_bottom = t.dirty ? std::max(t.dirty_bottom, bottom) : bottom;
        t.dirty = true;
    }
    int stride = cairo_image_surface_get_stride(s);
    std::uint8_t* data = cairo_image_surface_get_data(s);
    for (std::uint32_t y = 0; y < rows && int(top + y) < h; ++y)
        rgba_row_to_argb(pixels + y * pitch,
                         reinterpret_cast<std::uint32_t*>(data + std::size_t(top + y) * stride), w);
    cairo_surface_mark_dirty(s);
}

void CairoTextureDevice::destroy_texture(TextureId texture) {
    auto found = m_textures.find(texture);
    if (found == m_textures.end())
        return;
    m_textures.erase(found);
}

namespace {

// Clips to a rectangle given in window units, leaving the context in window units.
void clip_to(cairo_t* cr, float scale, Rectangle c) {
    cairo_identity_matrix(cr);
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, c.x, c.y, c.width, c.height);
    cairo_clip(cr);
}

// Paints a texture scaled into `bounds` (user space) with the good filter, as every page
// picture is drawn. The picture's edge pixels extend past it, as a GPU clamps a texture: with
// nothing past the edge the filter blended the last row with transparency, and Cairo samples
// that edge one way or another depending on how much of the picture a clip leaves, so a frame
// painted by parts came out a shade apart along a page's edge.
void paint_scaled(cairo_t* cr, cairo_surface_t* s, Rectangle bounds) {
    cairo_translate(cr, bounds.x, bounds.y);
    cairo_scale(cr, bounds.width / cairo_image_surface_get_width(s),
                bounds.height / cairo_image_surface_get_height(s));
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
}

bool whole(double v) {
    return std::isfinite(v) && v == std::floor(v);
}

// Scaling by exactly 1 or 1/2 keeps every sample position exact, so a picture scaled on its own
// and then copied to a whole-pixel place has the same pixels as one scaled in place.
bool exact_ratio(int texture, double drawn) {
    return drawn > 0 && (double(texture) == drawn || double(texture) == 2 * drawn);
}

} // namespace

void CairoTextureDevice::draw_texture(TextureId texture, Rectangle b, Rectangle clip) {
    auto found = m_textures.find(texture);
    if (found == m_textures.end() || !m_cr || !(b.width > 0) || !(b.height > 0))
        return;
    Texture& t = found->second;
    cairo_surface_t* s = t.surface.get();
    const Rectangle device{b.x * m_scale, b.y * m_scale, b.width * m_scale, b.height * m_scale};
    if (whole(device.x) && whole(device.y) && whole(device.width) && whole(device.height) &&
        exact_ratio(cairo_image_surface_get_width(s), device.width) &&
        exact_ratio(cairo_image_surface_get_height(s), device.height))
        draw_scaled(t, b, device, clip);
    else
        draw_direct(s, b, clip);
}

void CairoTextureDevice::draw_direct(cairo_surface_t* s, Rectangle b, Rectangle clip) {
    cairo_save(m_cr);
    clip_to(m_cr, m_scale, clip.intersection(b));
    paint_scaled(m_cr, s, b);
    cairo_restore(m_cr);
}

void CairoTextureDevice::draw_scaled(Texture& t, Rectangle b, Rectangle device, Rectangle clip) {
    const int w = int(device.width), h = int(device.height);
    cairo_surface_t* s = t.surface.get();
    const int texture_height = cairo_image_surface_get_height(s);
    int from = 0, to = h;
    if (!t.scaled || t.scaled_width != w || t.scaled_height != h) {
        t.scaled.reset(make_image_surface(w, h));
        t.scaled_width = w;
        t.scaled_height = h;
    } else if (t.dirty) {
        // The filter reaches a pixel or two past the changed rows; eight is ample.
        const double k = double(h) / texture_height;
        from = std::max(0, int(std::floor(t.dirty_top * k)) - 8);
        to = std::min(h, int(std::ceil(t.dirty_bottom * k)) + 8);
    } else {
        from = to = 0;
    }
    t.dirty = false;
    if (from < to) {
        CairoPtr cr(cairo_create(t.scaled.get()));
        cairo_rectangle(cr.get(), 0, from, w, to - from);
        cairo_clip(cr.get());
        paint_scaled(cr.get(), s, {0, 0, float(w), float(h)});
    }
    cairo_save(m_cr);
    clip_to(m_cr, m_scale, clip.intersection(b));
    cairo_identity_matrix(m_cr);
    cairo_set_source_surface(m_cr, t.scaled.get(), device.x, device.y);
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

namespace {

// The box's pixels of the surface into `shot`, of the surface's size already.
void convert_box(cairo_surface_t* surface, Screenshot& shot, const PixelBox& b) {
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int x0 = std::clamp(b.x0, 0, w), x1 = std::clamp(b.x1, 0, w);
    const int y0 = std::clamp(b.y0, 0, h), y1 = std::clamp(b.y1, 0, h);
    for (int y = y0; y < y1 && x0 < x1; ++y)
        argb_row_to_rgba(
            reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride) + x0,
            &shot.rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x0)) * 4], x1 - x0);
}

} // namespace

void screenshot_into(cairo_surface_t* surface, Screenshot& shot) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    shot.width = std::uint32_t(w);
    shot.height = std::uint32_t(h);
    shot.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
    convert_box(surface, shot, {0, 0, w, h});
}

void screenshot_boxes_into(cairo_surface_t* surface, Screenshot& shot,
                           const std::vector<PixelBox>& boxes) {
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    if (shot.width != std::uint32_t(w) || shot.height != std::uint32_t(h) ||
        shot.rgba.size() != std::size_t(w) * std::size_t(h) * 4)
        return screenshot_into(surface, shot);
    cairo_surface_flush(surface);
    for (const PixelBox& b : boxes)
        convert_box(surface, shot, b);
}

} // namespace darv::ui
