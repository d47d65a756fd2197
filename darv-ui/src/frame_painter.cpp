#include "frame_painter.h"

#include "darv/ui/renderer.h"
#include "driver.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace darv::ui {

namespace {

// Hands each page to the frame's sink once however many boxes it is painted in: the GPU sink
// queues a page's texture each time it is given the page.
class PagesOncePerFrame : public PageSink {
public:
    explicit PagesOncePerFrame(PageSink& sink) : m_sink(sink) {}
    void page(PagePrimitive& primitive, Rectangle bounds, Rectangle clip, cairo_t* cr) override {
        if (std::find(m_given.begin(), m_given.end(), &primitive) != m_given.end())
            return m_sink.page_again(primitive, bounds, clip, cr);
        m_given.push_back(&primitive);
        m_sink.page(primitive, bounds, clip, cr);
    }

private:
    PageSink& m_sink;
    std::vector<const PagePrimitive*> m_given;
};

// Clears the box (all of the surface without one) and paints the calls that reach it, clipped
// to it. Each box has a clip of its own, one rectangle that holds every curved call it paints
// whole: Cairo composites a call that a clip cuts by another route, a shade apart, and a clip
// of several rectangles is cut into bands that may cut a call inside any of them.
void paint_calls(const FrameRecord& record, cairo_surface_t* surface,
                 const FramePainter::Target& target, PageSink* pages,
                 const std::optional<PixelBox>& box) {
    CairoPtr cr(cairo_create(surface));
    if (box) {
        cairo_rectangle(cr.get(), box->x0, box->y0, box->x1 - box->x0, box->y1 - box->y0);
        cairo_clip(cr.get());
    }
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr.get());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    if (!target.antialias)
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    cairo_scale(cr.get(), target.scale, target.scale);
    Renderer renderer(cr.get(), target.scale, *target.cache, pages);
    if (box) {
        const std::vector<PixelBox> within{*box};
        record.replay(renderer, &within);
    } else {
        record.replay(renderer);
    }
}

std::optional<std::string> first_difference(cairo_surface_t* painted, cairo_surface_t* whole,
                                            const std::vector<PixelBox>& boxes) {
    cairo_surface_flush(painted);
    cairo_surface_flush(whole);
    const int w = cairo_image_surface_get_width(painted),
              h = cairo_image_surface_get_height(painted);
    const int stride = cairo_image_surface_get_stride(painted);
    const std::uint8_t* a = cairo_image_surface_get_data(painted);
    const std::uint8_t* b = cairo_image_surface_get_data(whole);
    for (int y = 0; y < h; ++y) {
        const auto* ra = reinterpret_cast<const std::uint32_t*>(a + std::size_t(y) * stride);
        const auto* rb = reinterpret_cast<const std::uint32_t*>(b + std::size_t(y) * stride);
        if (std::memcmp(ra, rb, std::size_t(w) * 4) == 0)
            continue;
        int x = 0;
        while (ra[x] == rb[x])
            ++x;
        int differing = 0;
        for (int i = 0; i < w; ++i)
            differing += ra[i] != rb[i];
        const bool painted_there = std::any_of(boxes.begin(), boxes.end(), [&](const PixelBox& b) {
            return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
        });
        char text[240];
        std::snprintf(text, sizeof text,
                      "the frame painted by parts differs from the frame painted whole at "
                      "(%d, %d), %s: %08x against %08x, %d pixels of that row",
                      x, y,
                      painted_there ? "a pixel painted again" : "a pixel kept from the last frame",
                      unsigned(ra[x]), unsigned(rb[x]), differing);
        return std::string(text);
    }
    return std::nullopt;
}

// Moves the rows of `box` in the surface `dy` pixels down (up when negative).
void move_rows(cairo_surface_t* surface, const PixelBox& box, int dy) {
    cairo_surface_flush(surface);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(surface));
    const std::size_t bytes = std::size_t(box.x1 - box.x0) * 4;
    const auto row = [&](int y) { return data + std::size_t(y) * stride + std::size_t(box.x0) * 4; };
    if (dy > 0)
        for (int y = box.y1 - 1; y >= box.y0 + dy; --y)
            std::memmove(row(y), row(y - dy), bytes);
    else
        for (int y = box.y0; y < box.y1 + dy; ++y)
            std::memmove(row(y), row(y - dy), bytes);
    cairo_surface_mark_dirty(surface);
}

} // namespace

FramePainter::Painted FramePainter::paint(Driver& driver, const Target& target, bool check) {
    cairo_surface_t* surface = target.surface;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);

    // 1. Record the widgets' calls, with their hashes folded into tiles.
    const bool same = m_known && width == m_width && height == m_height &&
                      target.scale == m_scale && target.pages_in_frame == m_pages_in_frame;
    FrameRecord record(width, height, target.scale, target.pages_in_frame);
    if (same)
        record.set_shown_before(std::move(m_shown));
    {
        record.keep_pictures_in(target.cache);
        Renderer recorder(record, target.scale);
        driver.draw_calls(recorder);
    }

    // 2. The tiles that changed since the frame this surface holds.
    std::vector<bool> changed = changed_tiles(record, same ? &m_tiles : nullptr);
    // A part scrolled by whole pixels is moved, not painted: the tiles wholly inside it are
    // left to what the move does not bring (see `layer_moves`).
    const std::vector<LayerMove> moves =
        same ? layer_moves(record, m_layers) : std::vector<LayerMove>{};
    constexpr int t = FrameRecord::tile_size;
    // A tile the box cuts is compared without the layer's calls, which reach no pixel of it
    // outside the box.
    const std::vector<std::uint64_t>& outside = record.tiles_outside_layers();
    for (const LayerMove& move : moves)
        for (int ty = move.box.y0 / t; ty * t < move.box.y1; ++ty)
            for (int tx = move.box.x0 / t; tx * t < move.box.x1; ++tx) {
                const std::size_t at = std::size_t(ty) * std::size_t(record.columns()) + std::size_t(tx);
                const bool inside = ty * t >= move.box.y0 && (ty + 1) * t <= move.box.y1 &&
                                    tx * t >= move.box.x0 && (tx + 1) * t <= move.box.x1;
                changed[at] = !inside && outside[at] != m_outside[at];
            }
    // The rows a page changed in place stay damaged wherever a move touched their tiles.
    for (const PixelBox& box : record.damage())
        for (int ty = box.y0 / t; ty <= (box.y1 - 1) / t && ty < record.rows(); ++ty)
            for (int tx = box.x0 / t; tx <= (box.x1 - 1) / t && tx < record.columns(); ++tx)
                changed[std::size_t(ty) * std::size_t(record.columns()) + std::size_t(tx)] = true;
    std::vector<PixelBox> damaged = damaged_boxes(record, changed);
    for (const LayerMove& move : moves)
        damaged.insert(damaged.end(), move.damage.begin(), move.damage.end());
    Painted painted;
    painted.boxes = record.holding_whole_calls(std::move(damaged));

    // 3. Paint them: the boxes are cleared, and every call that reaches one is drawn again
    // under a clip to them. With none changed the calls still run, clipped to nothing: pages
    // bring their textures up to date and, on the GPU path, ask to be drawn. When checking,
    // the frame is first painted whole, as it would be without this painter.
    if (check) {
        if (!m_whole || cairo_image_surface_get_width(m_whole.get()) != width ||
            cairo_image_surface_get_height(m_whole.get()) != height)
            m_whole.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        paint_calls(record, m_whole.get(), target, target.pages, std::nullopt);
        cairo_surface_flush(m_whole.get());
    }
    std::optional<PagesOncePerFrame> once;
    if (target.pages)
        once.emplace(*target.pages);
    PageSink* pages = once ? &*once : nullptr;
    for (const LayerMove& move : moves)
        move_rows(surface, move.box, move.dy);
    // Where a page's picture covers most of a box, the calls under it are left out there.
    for (const PixelBox& box : painted.boxes)
        for (const PixelBox& part : record.cut_at_cover(box))
            paint_calls(record, surface, target, pages, part);
    if (painted.boxes.empty())
        paint_calls(record, surface, target, pages, PixelBox{});
    cairo_surface_flush(surface);
    // The moved pixels are new on the screen too; a box painted inside them goes with them.
    for (const LayerMove& move : moves) {
        const PixelBox& m = move.box;
        std::erase_if(painted.boxes, [&](const PixelBox& b) {
            return m.x0 <= b.x0 && m.y0 <= b.y0 && b.x1 <= m.x1 && b.y1 <= m.y1;
        });
        painted.boxes.push_back(m);
    }
    if (!moves.empty())
        std::sort(painted.boxes.begin(), painted.boxes.end(), [](const PixelBox& a, const PixelBox& b) {
            return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0;
        });
    if (check)
        painted.mismatch = first_difference(surface, m_whole.get(), painted.boxes);
    driver.end_frame();

    m_known = true;
    m_width = width;
    m_height = height;
    m_scale = target.scale;
    m_pages_in_frame = target.pages_in_frame;
    m_tiles = record.tiles();
    m_outside = record.tiles_outside_layers();
    m_layers = record.layers();
    // Hold the pictures this frame named until the next frame is compared with it.
    m_pictures = std::move(record.pictures());
    m_shown = record.shown();
    return painted;
}

} // namespace darv::ui
