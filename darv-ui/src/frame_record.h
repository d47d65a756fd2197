#pragma once

// A frame's drawing calls, kept so that a frame is painted only where it differs from the one
// before. Each call is stored with a hash of everything that decides its pixels (its arguments
// in window coordinates, the clips around it, the scale) and the device pixels its ink can
// reach. The hashes are folded, in drawing order, into every tile of the frame a call reaches:
// a tile whose folded hash is the same as last frame's is drawn by the same calls in the same
// order, so its pixels are the same. The changed tiles are cleared and every call is drawn
// again under a clip to them, which leaves them as a whole frame would have drawn them.

#include "darv/ui/geometry.h"
#include "darv/ui/page.h"
#include "darv/ui/shape.h"
#include "darv/ui/style.h"
#include "darv/ui/svg.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace darv::ui {

class Paragraph;
class RenderCache;
class Renderer;

// A rectangle of device pixels, [x0, x1) × [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const PixelBox&) const = default;
};

// Whether the two boxes share a pixel.
inline bool meets(const PixelBox& a, const PixelBox& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}
// The pixels both boxes hold (empty where they share none).
inline PixelBox intersection(const PixelBox& a, const PixelBox& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
// Whether `b`'s corners lie within `a`.
inline bool holds(const PixelBox& a, const PixelBox& b) {
    return a.x0 <= b.x0 && a.y0 <= b.y0 && b.x1 <= a.x1 && b.y1 <= a.y1;
}

class FrameRecord {
public:
    static constexpr int tile_size = 32;

    // A page picture as a frame painted it: the raster (by address) at a version.
    struct ShownPicture {
        const core::PageRaster* raster = nullptr;
        std::uint64_t version = 0;
        bool operator==(const ShownPicture&) const = default;
    };

    // A frame of `width` × `height` device pixels at `scale` device pixels per window pixel.
    // `pages_in_frame` says whether page pictures are painted into the frame (the software
    // path) or only leave a hole in it for the textures beneath (the GPU path), where a changed
    // page does not change the frame.
    FrameRecord(int width, int height, float scale, bool pages_in_frame);

    // The pictures the frame before painted, before the calls are recorded. A page whose
    // raster that frame painted at an older version, and whose history still reaches back to
    // it, damages only the rows changed since, where the page is painted from a picture of
    // its own size (or half its size) on whole pixels; any other changed page damages all of
    // its place. Without them every page damages its whole place.
    void set_shown_before(std::vector<ShownPicture> shown) {
        m_shown_before = std::move(shown);
        m_know_before = true;
    }
    // A renderer recording into this frame keeps the cached picture each call would paint
    // from (a shadow's mask, an icon's raster) as one in use, painted this frame or not: a frame
    // painted again only where it changed would otherwise let the page's shadow go after a few
    // keys that did not reach it, and blur it again for the next that does.
    void keep_pictures_in(RenderCache* cache) { m_cache = cache; }
    RenderCache* cache() const { return m_cache; }
    // The pictures this frame painted, for the next one.
    const std::vector<ShownPicture>& shown() const { return m_shown; }
    // Boxes of device pixels changed whatever the hashes of their tiles say.
    const std::vector<PixelBox>& damage() const { return m_damage; }

    // Where the recording renderer makes a call: its translation and clip, in window pixels.
    struct Place {
        Vector translation;
        Rectangle clip;
    };
    // The calls, as the recording renderer passes them: rectangles in the renderer's user
    // space, placed by `at`.
    void fill_quad(Rectangle bounds, const Quad& quad, const Place& at);
    void draw_paragraph(const Paragraph& paragraph, Point position, Color color, const Place& at);
    void draw_svg(const SvgHandle& svg, Rectangle bounds, std::optional<Color> tint,
                  const Place& at);
    void draw_geometry(const Geometry& geometry, Point origin, const Place& at);
    void draw_page(PagePrimitive& primitive, Rectangle bounds, const Place& at);
    void push_clip(Rectangle bounds, Radius radius, Vector translation);
    void pop_clip();
    void push_translation(Vector offset);
    void pop_translation();

    // Draws the calls again, in order, through `target`. With `within` (boxes of device
    // pixels), calls whose ink reaches none of them are left out (clips, translations and pages
    // are always drawn: pages bring their textures up to date and register them for the frame).
    void replay(Renderer& target, const std::vector<PixelBox>* within = nullptr) const;
    // The boxes grown until each holds the whole of every curved or sampled call that reaches
    // into it. Cairo rasterizes a rounded box, a line or a scaled picture cut by a clip a shade
    // apart from the same call drawn whole (the cut edges start its scan elsewhere), so such a
    // call is only ever painted again whole. Fills of straight boxes, text and masks placed on
    // whole pixels come out the same under any clip.
    std::vector<PixelBox> holding_whole_calls(std::vector<PixelBox> boxes) const;
    // The box to paint again cut where the largest call that replaces its pixels (a page
    // picture on whole pixels) covers it: that part, where `replay` leaves out the calls under
    // it, and the strips around it. The box as it is when nothing covers it, or when a cut
    // would fall through a call a clip cannot cut without changing a pixel.
    std::vector<PixelBox> cut_at_cover(const PixelBox& box) const;

    // A part of the frame that scrolls: a straight clip with a translation pushed right inside
    // it, as a scrollable draws its content. Its calls are hashed a second time from the
    // translation's origin, into tiles that move with the content, so that a frame scrolled by
    // whole pixels can move the last frame's pixels and paint only what they do not hold.
    struct Layer {
        // The clips around it and its place among the frame's layers.
        std::uint64_t key = 0;
        // The device pixels wholly inside its clip.
        PixelBox box;
        // Its translation in device pixels.
        float tx = 0, ty = 0;
        // Whether its pixels may be moved: a clip on whole pixels, nothing under it but fills
        // even across its box, no rounded clip around it and no page picture inside.
        bool movable = true;
        // The calls under it that reach its box.
        std::uint64_t under = 0;
        // Content tiles, `tile_size` square from the translation's origin; row `first_row`
        // first, each as wide as the box.
        int first_row = 0;
        int rows = 0;
        int columns = 0;
        std::vector<std::uint64_t> tiles;
        // The device pixels that calls drawn after it may reach inside its box.
        std::vector<PixelBox> above;
    };
    const std::vector<Layer>& layers() const { return m_layers; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    float scale() const { return m_scale; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // One folded hash a tile, row by row.
    const std::vector<std::uint64_t>& tiles() const { return m_tiles; }
    // The same without the calls inside movable layers, which cannot reach past their boxes:
    // for the tiles a layer's box cuts, what changed outside it.
    const std::vector<std::uint64_t>& tiles_outside_layers() const { return m_outside; }
    std::size_t call_count() const { return m_ops.size(); }
    // The page pictures painted into this frame, held weakly. Their hashes name a raster by its
    // address: while a weak reference lives, the block `make_shared` gave the raster stays
    // allocated, so no other raster can take that address before the next frame is compared.
    std::vector<std::weak_ptr<const core::PageRaster>>& pictures() { return m_pictures; }

private:
    struct QuadCall {
        Rectangle bounds;
        Quad quad;
    };
    struct ParagraphCall {
        const Paragraph* paragraph;
        Point position;
        Color color;
    };
    struct SvgCall {
        SvgHandle svg;
        Rectangle bounds;
        std::optional<Color> tint;
    };
    struct GeometryCall {
        Geometry geometry;
        Point origin;
    };
    struct PageCall {
        PagePrimitive* primitive;
        Rectangle bounds;
    };
    struct ClipCall {
        Rectangle bounds;
        Radius radius;
    };
    struct PopClip {};
    struct TranslationCall {
        Vector offset;
    };
    struct PopTranslation {};
    using Call = std::variant<QuadCall, ParagraphCall, SvgCall, GeometryCall, PageCall, ClipCall,
                              PopClip, TranslationCall, PopTranslation>;
    struct Op {
        Call call;
        // The device pixels its ink can reach; empty for calls that draw nothing themselves.
        PixelBox pixels;
        // Whether a clip through it leaves the pixels inside as the whole call draws them.
        bool exact_under_clip = true;
        std::uint64_t hash = 0;
        // Device pixels it paints all alike (the whole frame for a call that paints nothing),
        // whether it hides what is under them, and the pixels a straight fill paints at all.
        PixelBox even{};
        bool opaque = false;
        PixelBox outer{};
        // Device pixels it replaces whatever lay under them: an opaque straight fill's even
        // pixels, or the inside of a page picture copied on whole pixels.
        PixelBox cover{};
    };
    // Folds a drawing call into the tiles its ink can reach (`reach` in window pixels, before
    // `clip` is applied) and keeps it. `content_hash` is its hash from the open layer's
    // origin, when one is open.
    void add(Call call, std::uint64_t hash, Rectangle reach, Rectangle clip, bool exact_under_clip,
             std::uint64_t content_hash = 0, PixelBox even = {}, bool movable = true,
             bool opaque = false, PixelBox outer = {});
    PixelBox device_box(Rectangle window) const;
    // Whether a page placed at `bounds` (window pixels) is painted from a picture scaled apart
    // and copied on whole device pixels, which a clip cuts without changing a pixel.
    bool page_painted_exactly(Rectangle bounds, const core::PageRaster& picture) const;
    // Notes the part of a page's place its raster changed since the frame before.
    void damage_page(const core::PageRaster& picture, Rectangle bounds, Rectangle clip,
                     bool exact);
    // The device pixels wholly inside `window`.
    PixelBox inner_device_box(Rectangle window) const;
    bool in_layer() const { return m_open.has_value(); }
    Vector layer_origin() const { return m_open_origin; }
    std::uint64_t layer_clips() const { return m_content_clips.back(); }

    int m_width;
    int m_height;
    float m_scale;
    bool m_pages_in_frame;
    RenderCache* m_cache = nullptr;
    int m_columns;
    int m_rows;
    std::vector<std::uint64_t> m_tiles;
    std::vector<std::uint64_t> m_outside;
    std::vector<Op> m_ops;
    // A hash of the whole clip stack at each level.
    std::vector<std::uint64_t> m_clip_hashes;
    std::vector<std::weak_ptr<const core::PageRaster>> m_pictures;
    std::vector<ShownPicture> m_shown_before;
    bool m_know_before = false;
    std::vector<ShownPicture> m_shown;
    std::vector<PixelBox> m_damage;
    // The translation, the clip in window pixels and whether a rounded clip is among the clips,
    // at each level.
    std::vector<Vector> m_translations;
    std::vector<Rectangle> m_clip_rects;
    std::vector<bool> m_rounded_clips;
    std::vector<Layer> m_layers;
    // The layer being drawn, the depth of translations it ends at, its origin and the hashes
    // of the clips inside it from that origin.
    std::optional<std::size_t> m_open;
    std::size_t m_open_depth = 0;
    Vector m_open_origin;
    std::vector<std::uint64_t> m_content_clips;
};

// The tiles whose hashes differ from `before`, the tiles of the frame before at the same size and
// scale (every tile when there is none, or it has another number of tiles), and the tiles the
// frame's own damage reaches.
std::vector<bool> changed_tiles(const FrameRecord& frame, const std::vector<std::uint64_t>* before);

// The changed tiles as rectangles of device pixels inside the frame, each a run of tiles in one
// row of tiles, runs of equal extent in rows below each other joined.
std::vector<PixelBox> damaged_boxes(const FrameRecord& frame, const std::vector<bool>& changed);

// A layer of `frame` that can be drawn by moving the pixels of the same layer in the frame
// before (`before`) by `dy` device pixels: what then still needs painting.
struct LayerMove {
    PixelBox box;
    int dy = 0;
    // Inside the box, the pixels the moved ones do not hold.
    std::vector<PixelBox> damage;
};
std::vector<LayerMove> layer_moves(const FrameRecord& frame,
                                   const std::vector<FrameRecord::Layer>& before);

} // namespace darv::ui
