#pragma once

// Draws the toolkit's primitives with Cairo into one premultiplied surface: quads with rounded
// corners, fractional borders and soft shadows, paragraphs, SVG icons, canvas shapes and page
// pictures. Drawing is immediate; the renderer tracks translation and clip so page pictures can
// be placed in device pixels.

#include "darv/ui/geometry.h"
#include "darv/ui/shape.h"
#include "darv/ui/style.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;

namespace darv::ui {

class FontSystem;
class FrameRecord;
class Paragraph;
class SvgHandle;
struct PagePrimitive;

// Where page primitives go: painted into the frame (software), or punched through the
// interface layer and drawn from GPU textures beneath it.
class PageSink {
public:
    virtual ~PageSink() = default;
    // `bounds` and `clip` are in window logical pixels; `cr` is the frame's context with the
    // current transformation.
    virtual void page(PagePrimitive& primitive, Rectangle bounds, Rectangle clip, cairo_t* cr) = 0;
    // The same page once more in the same frame (a frame painted box by box): only what it
    // leaves in the frame, for the texture is already on its way.
    virtual void page_again(PagePrimitive& primitive, Rectangle bounds, Rectangle clip,
                            cairo_t* cr) {
        page(primitive, bounds, clip, cr);
    }
};

// Rasters that survive frames: blurred shadow masks and SVG images, each keyed by size.
// Whoever draws frames calls `end_frame` after each; a raster no frame drew for
// `kept_frames` frames is dropped.
class RenderCache {
public:
    static constexpr std::uint64_t kept_frames = 3;
    RenderCache();
    ~RenderCache();
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;
    struct Impl;
    Impl& impl() { return *m_impl; }
    void end_frame();
    std::size_t shadow_count() const;
    std::size_t svg_count() const;

private:
    std::unique_ptr<Impl> m_impl;
};

class Renderer {
public:
    // `scale` is device pixels per logical pixel (already applied to `cr`).
    Renderer(cairo_t* cr, float scale, RenderCache& cache, PageSink* pages);
    // A renderer that draws nothing and keeps every call in `record`, for frames painted only
    // where they changed.
    Renderer(FrameRecord& record, float scale);

    void fill_quad(Rectangle bounds, const Quad& quad);
    void draw_paragraph(const Paragraph& paragraph, Point position, Color color);
    void draw_svg(const SvgHandle& svg, Rectangle bounds, std::optional<Color> tint);
    void draw_geometry(const Geometry& geometry, Point origin);
    void draw_page(PagePrimitive& primitive, Rectangle bounds);

    void push_clip(Rectangle bounds);
    // Clips to a rounded box; the tracked clip (for page pictures) is its bounding rectangle.
    void push_clip(Rectangle bounds, Radius radius);
    void pop_clip();
    void push_translation(Vector offset);
    void pop_translation();
    // The current clip, in window logical pixels.
    Rectangle clip() const { return m_clips.back(); }
    Vector translation() const { return m_translation; }
    float scale() const { return m_scale; }
    cairo_t* cairo() const { return m_cr; }

private:
    cairo_t* m_cr = nullptr;
    float m_scale;
    RenderCache* m_cache = nullptr;
    PageSink* m_pages = nullptr;
    FrameRecord* m_record = nullptr;
    Vector m_translation;
    std::vector<Vector> m_translations;
    std::vector<Rectangle> m_clips;
};

// Adds a rounded rectangle path, radii clamped to half the short side.
void rounded_rectangle_path(cairo_t* cr, Rectangle r, Radius radius);

} // namespace darv::ui
