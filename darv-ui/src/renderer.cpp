/*
 * Turns interface drawing calls into cairo painting, or hands them to a FrameRecord when the
 * renderer was built on one. Blurred shadows and SVG pictures are rastered once per key into a
 * RenderCache; each use stamps the current frame, and ending a frame drops rasters whose stamp is
 * too old. The renderer keeps clips and translations of its own beside cairo's, because a
 * recording has no cairo context and pages are placed in absolute coordinates. Pushes and pops
 * must nest strictly, since clips and translations share cairo's single save stack.
 */
#include "darv/ui/renderer.h"

#include "darv/ui/font.h"
#include "darv/ui/layout.h"
#include "darv/ui/page.h"
#include "darv/ui/svg.h"
#include "frame_record.h"
#include "handles.h"
#include "svg_data.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <map>
#include <tuple>

namespace darv::ui {

namespace {

// A cached raster with the number of the frame that last used it. A null surface marks an entry
// just inserted and not yet drawn.
struct SurfaceRef {
    CairoSurfacePtr surface;
    std::uint64_t used = 0;
};

// Blurs an alpha mask in place with three rounds of rows then columns, each pixel becoming the
// mean of 2 * radius + 1 neighbours. Pixels beyond the edges count as zero, so the caller has to
// leave padding around the shape for the blur to spread into.
void box_blur_a8(std::uint8_t* data, int w, int h, int stride, int radius) {
    // Results wait in this line until it is finished, because the running sum still reads the old
    // values behind the current pixel. It is sized for the longer side, so rows and columns can
    // share it.
    std::vector<std::uint8_t> line(std::size_t(std::max(w, h)));
    auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            int sum = 0, window = 2 * radius + 1;
            for (int j = -radius; j <= radius; ++j)
                sum += (j >= 0 && j < length) ? at(i, j) : 0;
            for (int j = 0; j < length; ++j) {
                line[std::size_t(j)] = std::uint8_t(sum / window);
                // Moves the window one pixel on without summing it again: with radius 2 at j = 5,
                // pixel 8 enters and pixel 3 leaves.
                int add = j + radius + 1, drop = j - radius;
                sum += (add < length ? at(i, add) : 0) - (drop >= 0 ? at(i, drop) : 0);
            }
            for (int j = 0; j < length; ++j)
                at(i, j) = line[std::size_t(j)];
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(h, w, [&](int y, int x) -> std::uint8_t& { return data[y * stride + x]; });
        pass(w, h, [&](int x, int y) -> std::uint8_t& { return data[y * stride + x]; });
    }
}

void set_color(cairo_t* cr, Color c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

} // namespace

// Each raster remembers the frame that last drew it; `end_frame` drops what the last few frames
// did not draw, so resizing a shadowed panel or zooming icons does not grow the cache for good.
struct RenderCache::Impl {
    using ShadowKey = std::tuple<int, int, int, int, int, int, int>;
    // The key holds the mask's pixel size, the four corner radii and the blur, the last five
    // scaled and cut to whole numbers. Colour and offset are left out because they are applied
    // when the mask is composited, so shadows differing only in those share one mask.
    std::map<ShadowKey, SurfaceRef> shadows;
    // SVG pictures by document content and pixel size: two handles of one document share a
    // raster, and a handle made after another was freed can never inherit its picture.
    using SvgKey = std::tuple<std::shared_ptr<const std::string>, int, int>;
    struct SvgKeyLess {
        // Equal text under different pointers falls through to the size comparison and so counts
        // as the same document. Testing the pointers first spares comparing the text of a document
        // with itself. Neither pointer may be null.
        bool operator()(const SvgKey& a, const SvgKey& b) const {
            const std::string& da = *std::get<0>(a);
            const std::string& db = *std::get<0>(b);
            if (std::get<0>(a) != std::get<0>(b) && da != db)
                return da < db;
            return std::tie(std::get<1>(a), std::get<2>(a)) <
                   std::tie(std::get<1>(b), std::get<2>(b));
        }
    };
    std::map<SvgKey, SurfaceRef, SvgKeyLess> svgs;
    std::uint64_t frame = 1;
};

RenderCache::RenderCache() : m_impl(std::make_unique<Impl>()) {}
RenderCache::~RenderCache() = default;

void RenderCache::end_frame() {
    // Were kept_frames 3, frame 10 would keep entries stamped 7 or later and drop one stamped 6.
    // The comparison stops the unsigned subtraction from wrapping in the first frames.
    std::uint64_t keep_from = m_impl->frame > kept_frames ? m_impl->frame - kept_frames : 0;
    auto stale = [&](const auto& entry) { return entry.second.used < keep_from; };
    std::erase_if(m_impl->shadows, stale);
    std::erase_if(m_impl->svgs, stale);
    ++m_impl->frame;
}
std::size_t RenderCache::shadow_count() const {
    return m_impl->shadows.size();
}
std::size_t RenderCache::svg_count() const {
    return m_impl->svgs.size();
}

// Appends a closed outline to the current path without clearing it, so two outlines can be filled
// together as a ring. Each radius is held to half the shorter side: a radius of 16 on a 100 by 20
// box becomes 10.
void rounded_rectangle_path(cairo_t* cr, Rectangle r, Radius radius) {
    // The floor of zero keeps the range given to std::clamp valid even for a rectangle of negative
    // size.
    float limit = std::max(0.0f, std::min(r.width, r.height) / 2);
    auto clamp = [&](float v) { return std::clamp(finite_or_zero(v), 0.0f, limit); };
    float tl = clamp(radius.top_left), tr = clamp(radius.top_right);
    float br = clamp(radius.bottom_right), bl = clamp(radius.bottom_left);
    double x = r.x, y = r.y, w = r.width, h = r.height;
    // Without a fresh sub-path, cairo would draw a line from any current point to the start of the
    // first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - tr, y + tr, tr, -M_PI / 2, 0);
    cairo_arc(cr, x + w - br, y + h - br, br, 0, M_PI / 2);
    cairo_arc(cr, x + bl, y + h - bl, bl, M_PI / 2, M_PI);
    cairo_arc(cr, x + tl, y + tl, tl, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

namespace {

// The clip before any is pushed. Finite: an infinite clip's right edge (-inf + inf) is not a
// number, and every intersection with it would be empty, hiding the page pictures.
Rectangle unclipped() {
    constexpr float far = 1e9f;
    return {-far, -far, 2 * far, 2 * far};
}

} // namespace

// Paints straight to cairo. The sink may be null, in which case pages are not drawn.
Renderer::Renderer(cairo_t* cr, float scale, RenderCache& cache, PageSink* pages)
    : m_cr(cr), m_scale(scale), m_cache(&cache), m_pages(pages), m_clips{unclipped()} {}

// Records instead of painting. No cairo context is set here, so every drawing method has to return
// through m_record before it reaches m_cr. The record's cache may be null and is tested before
// use.
Renderer::Renderer(FrameRecord& record, float scale)
    : m_scale(scale), m_cache(record.cache()), m_record(&record), m_clips{unclipped()} {}

namespace {

// The key of a blurred shadow's mask, and the padding around the box it is drawn with.
RenderCache::Impl::ShadowKey shadow_key(Rectangle b, const Quad& quad, float scale, float& pad) {
    const Shadow& s = quad.shadow;
    // The padding is in logical units and the size in device pixels: a 100 by 50 box with blur 8
    // has a pad of 9, and at scale 2 its mask is 236 by 136.
    pad = std::ceil(s.blur_radius) + 1;
    const int w = int(std::ceil((b.width + 2 * pad) * scale));
    const int h = int(std::ceil((b.height + 2 * pad) * scale));
    const Radius& r = quad.border.radius;
    return RenderCache::Impl::ShadowKey{w,
                                        h,
                                        int(r.top_left * scale),
                                        int(r.top_right * scale),
                                        int(r.bottom_right * scale),
                                        int(r.bottom_left * scale),
                                        int(s.blur_radius * scale)};
}

} // namespace

// Paints from back to front: shadow, background, border.
void Renderer::fill_quad(Rectangle b, const Quad& quad) {
    // Written as negations so that a size that is not a number is rejected too.
    if (!(b.width > 0) || !(b.height > 0))
        return;
    if (m_record) {
        // Recording paints nothing, but it stamps the mask that painting this quad would use, so
        // that an existing mask does not age out meanwhile. The lookup uses find, so a missing
        // mask is not inserted.
        if (m_cache && quad.shadow.color.a > 0 && quad.shadow.blur_radius > 0) {
            float pad = 0;
            auto& shadows = m_cache->impl().shadows;
            const auto found = shadows.find(shadow_key(b, quad, m_scale, pad));
            if (found != shadows.end())
                found->second.used = m_cache->impl().frame;
        }
        return m_record->fill_quad(b, quad, {m_translation, clip()});
    }
    const Shadow& s = quad.shadow;
    if (s.color.a > 0) {
        if (s.blur_radius <= 0) {
            rounded_rectangle_path(m_cr, b.translated(s.offset), quad.border.radius);
            set_color(m_cr, s.color);
            cairo_fill(m_cr);
        } else {
            float pad = 0;
            const auto key = shadow_key(b, quad, m_scale, pad);
            const int w = std::get<0>(key), h = std::get<1>(key);
            const Radius& r = quad.border.radius;
            // A miss inserts an empty entry, which is filled just below; a hit skips straight to
            // compositing.
            auto& entry = m_cache->impl().shadows[key];
            entry.used = m_cache->impl().frame;
            if (!entry.surface) {
                entry.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
                {
                    CairoPtr mc(cairo_create(entry.surface.get()));
                    cairo_scale(mc.get(), m_scale, m_scale);
                    rounded_rectangle_path(mc.get(), {pad, pad, b.width, b.height}, r);
                    cairo_set_source_rgba(mc.get(), 0, 0, 0, 1);
                    cairo_fill(mc.get());
                }
                // Cairo must finish its own drawing before the bytes are changed by hand, and must
                // be told afterwards that they changed.
                cairo_surface_flush(entry.surface.get());
                // Three box blurs approximate a Gaussian of sigma = blur / 2.
                int radius = std::max(1, int(std::lround(s.blur_radius / 2 * m_scale * 0.87)));
                // A blur of 16 at scale 2 gives a radius of 14, thus a window of 29 pixels. The
                // lower bound of 1 keeps a tiny blur from turning into none.
                box_blur_a8(cairo_image_surface_get_data(entry.surface.get()), w, h,
                            cairo_image_surface_get_stride(entry.surface.get()), radius);
                cairo_surface_mark_dirty(entry.surface.get());
                // Set only after the mask is drawn, since its context applied the scale itself and
                // would otherwise have scaled twice. From here on cairo measures the surface in
                // logical units.
                cairo_surface_set_device_scale(entry.surface.get(), m_scale, m_scale);
            }
            set_color(m_cr, s.color);
            // The mask and the clip around it sit on whole device pixels. Cairo samples a mask
            // at a fraction of a pixel, and clips at fractions, by other routes depending on
            // what else clips the frame; a frame painted by parts then differed by a shade
            // from the frame painted whole. A shadow moved by under half a pixel looks the same.
            const float s_scale = m_scale > 0 ? m_scale : 1;
            auto to_device = [&](float v, float along) { return (v + along) * s_scale; };
            auto from_device = [&](double d, float along) { return float(d / s_scale) - along; };
            // Rounds in device space with the translation included, then returns to local units.
            // At scale 2 with a translation of 0.3, 10 maps to 20.6, rounds to 21 and comes back
            // as 10.2.
            auto snapped = [&](float v, float along) {
                return from_device(std::round(to_device(v, along)), along);
            };
            const Vector t = m_translation;
            const Rectangle mask{snapped(b.x + s.offset.x - pad, t.x),
                                 snapped(b.y + s.offset.y - pad, t.y), float(w) / s_scale,
                                 float(h) / s_scale};
            // An opaque background repaints every pixel well inside the box, so the blurred
            // mask is composited only around it: a sheet's shadow under its body cost a
            // millisecond a frame.
            const float inset =
                std::max({r.top_left, r.top_right, r.bottom_right, r.bottom_left, 0.0f}) + 2.0f;
            // Rounds the start up and the end down, so the hidden area holds whole pixels only. A
            // small box can turn it inside out: 10 wide with an inset of 8 runs from 8 to 2, and
            // the negative width then rules out the cut-out.
            auto inward = [&](float from, float to, float along, float& a, float& z) {
                a = from_device(std::ceil(to_device(from, along)), along);
                z = from_device(std::floor(to_device(to, along)), along);
            };
            float hl, hr, ht, hb;
            inward(b.x + inset, b.right() - inset, t.x, hl, hr);
            inward(b.y + inset, b.bottom() - inset, t.y, ht, hb);
            const Rectangle hidden{hl, ht, hr - hl, hb - ht};
            // The outer edge lies past the mask, so only the hidden middle is left out.
            const Rectangle outer{mask.x - 2, mask.y - 2, mask.width + 4, mask.height + 4};
            // A large offset can move the mask partly or wholly off the box. Intersecting keeps
            // the strips below from getting negative sizes.
            const Rectangle in = hidden.intersection(outer);
            const bool covered = quad.background && quad.background->a >= 1.0f &&
                                 hidden.width > 0 && hidden.height > 0 && in.width > 0 &&
                                 in.height > 0;
            if (covered) {
                cairo_save(m_cr);
                // Four strips that do not overlap, above, below, left and right of the hidden
                // middle, together form the clip.
                cairo_rectangle(m_cr, outer.x, outer.y, outer.width, in.y - outer.y);
                cairo_rectangle(m_cr, outer.x, in.bottom(), outer.width,
                                outer.bottom() - in.bottom());
                cairo_rectangle(m_cr, outer.x, in.y, in.x - outer.x, in.height);
                cairo_rectangle(m_cr, in.right(), in.y, outer.right() - in.right(), in.height);
                cairo_clip(m_cr);
            }
            cairo_mask_surface(m_cr, entry.surface.get(), mask.x, mask.y);
            if (covered)
                cairo_restore(m_cr);
        }
    }
    if (quad.background && quad.background->a > 0) {
        rounded_rectangle_path(m_cr, b, quad.border.radius);
        set_color(m_cr, *quad.background);
        cairo_fill(m_cr);
    }
    // Capped so the inner outline cannot turn inside out: a width of 3 on a 10 by 4 box becomes 2,
    // leaving an inner height of 0.
    float bw = std::min(quad.border.width, std::min(b.width, b.height) / 2);
    if (bw > 0 && quad.border.color.a > 0) {
        const Radius& r = quad.border.radius;
        // Under the even-odd rule the two outlines leave only the ring between them filled. The
        // inner radii shrink by the border width, so a radius of 8 with a border of 2 has 6
        // inside.
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
        rounded_rectangle_path(m_cr, b, r);
        rounded_rectangle_path(
            m_cr, {b.x + bw, b.y + bw, b.width - 2 * bw, b.height - 2 * bw},
            Radius(std::max(0.0f, r.top_left - bw), std::max(0.0f, r.top_right - bw),
                   std::max(0.0f, r.bottom_right - bw), std::max(0.0f, r.bottom_left - bw)));
        set_color(m_cr, quad.border.color);
        cairo_fill(m_cr);
        // The fill rule stays on the context, and no save surrounds this block, so it is put back
        // by hand for later fills.
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
    }
}

void Renderer::draw_paragraph(const Paragraph& paragraph, Point position, Color color) {
    if (color.a <= 0)
        return;
    if (m_record)
        return m_record->draw_paragraph(paragraph, position, color, {m_translation, clip()});
    cairo_move_to(m_cr, position.x - paragraph.origin_x(), position.y);
    set_color(m_cr, color);
    pango_cairo_show_layout(m_cr, paragraph.layout());
    // Clears the current point set for the text, so that it cannot leak into the next path.
    cairo_new_path(m_cr);
}

void Renderer::draw_svg(const SvgHandle& svg, Rectangle b, std::optional<Color> tint) {
    if (!svg.is_valid() || !(b.width > 0) || !(b.height > 0))
        return;
    // Rounded up so the raster covers the box: 16.2 units at scale 2 take 33 pixels. Each distinct
    // pixel size has its own cache entry.
    int w = int(std::ceil(b.width * m_scale)), h = int(std::ceil(b.height * m_scale));
    if (m_record) {
        // As with shadows, recording only refreshes the stamp of a raster that already exists.
        if (m_cache) {
            auto& svgs = m_cache->impl().svgs;
            const auto found = svgs.find({svg.data()->source, w, h});
            if (found != svgs.end())
                found->second.used = m_cache->impl().frame;
        }
        return m_record->draw_svg(svg, b, tint, {m_translation, clip()});
    }
    auto& entry = m_cache->impl().svgs[{svg.data()->source, w, h}];
    entry.used = m_cache->impl().frame;
    if (!entry.surface) {
        entry.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        CairoPtr sc(cairo_create(entry.surface.get()));
        // The viewport is in pixels because the device scale is set only after rendering.
        RsvgRectangle viewport{0, 0, double(w), double(h)};
        rsvg_handle_render_document(svg.data()->handle.get(), sc.get(), &viewport, nullptr);
        cairo_surface_set_device_scale(entry.surface.get(), m_scale, m_scale);
    }
    cairo_save(m_cr);
    // With a tint only the picture's alpha counts, and its own colours are replaced.
    if (tint) {
        set_color(m_cr, *tint);
        cairo_mask_surface(m_cr, entry.surface.get(), b.x, b.y);
    } else {
        cairo_set_source_surface(m_cr, entry.surface.get(), b.x, b.y);
        cairo_paint(m_cr);
    }
    cairo_restore(m_cr);
}

// Shape coordinates are relative to the origin, and later shapes cover earlier ones.
void Renderer::draw_geometry(const Geometry& geometry, Point origin) {
    if (m_record)
        return m_record->draw_geometry(geometry, origin, {m_translation, clip()});
    cairo_save(m_cr);
    cairo_translate(m_cr, origin.x, origin.y);
    for (const Shape& s : geometry) {
        std::visit(
            [&](const auto& g) {
                using T = std::decay_t<decltype(g)>;
                set_color(m_cr, g.color);
                if constexpr (std::is_same_v<T, shape::FillRect>) {
                    cairo_rectangle(m_cr, g.rect.x, g.rect.y, g.rect.width, g.rect.height);
                    cairo_fill(m_cr);
                } else if constexpr (std::is_same_v<T, shape::FillRoundedRect>) {
                    rounded_rectangle_path(m_cr, g.rect, Radius(g.radius));
                    cairo_fill(m_cr);
                } else if constexpr (std::is_same_v<T, shape::StrokeRoundedRect>) {
                    rounded_rectangle_path(m_cr, g.rect, Radius(g.radius));
                    cairo_set_line_width(m_cr, g.width);
                    cairo_stroke(m_cr);
                } else if constexpr (std::is_same_v<T, shape::Line>) {
                    cairo_move_to(m_cr, g.from.x, g.from.y);
                    cairo_line_to(m_cr, g.to.x, g.to.y);
                    cairo_set_line_width(m_cr, g.width);
                    cairo_stroke(m_cr);
                } else if constexpr (std::is_same_v<T, shape::Polygon>) {
                    // Leaves only the visitor, so the remaining shapes are still drawn; points[0]
                    // below needs at least one point.
                    if (g.points.empty())
                        return;
                    cairo_move_to(m_cr, g.points[0].x, g.points[0].y);
                    for (std::size_t i = 1; i < g.points.size(); ++i)
                        cairo_line_to(m_cr, g.points[i].x, g.points[i].y);
                    cairo_close_path(m_cr);
                    if (g.fill) {
                        cairo_fill(m_cr);
                    } else {
                        cairo_set_line_width(m_cr, g.width);
                        cairo_stroke(m_cr);
                    }
                } else if constexpr (std::is_same_v<T, shape::Circle>) {
                    cairo_new_sub_path(m_cr);
                    cairo_arc(m_cr, g.center.x, g.center.y, g.radius, 0, 2 * M_PI);
                    if (g.fill) {
                        cairo_fill(m_cr);
                    } else {
                        cairo_set_line_width(m_cr, g.width);
                        cairo_stroke(m_cr);
                    }
                }
            },
            s);
    }
    cairo_restore(m_cr);
}

void Renderer::draw_page(PagePrimitive& primitive, Rectangle bounds) {
    if (m_record)
        return m_record->draw_page(primitive, bounds, {m_translation, clip()});
    if (!m_pages)
        return;
    // Whole device pixels: a page edge halfway through a pixel would leave a half-cleared row
    // of the interface layer over the page on the GPU path, and frames would differ by path.
    Rectangle b = bounds.translated(m_translation);
    float s = m_scale > 0 ? m_scale : 1;
    // Rounds the edges rather than the size, so pages that share an edge still meet exactly. At
    // scale 2 a left edge of 10.3 becomes 10.5.
    float left = std::round(b.x * s) / s, top = std::round(b.y * s) / s;
    float right = std::round(b.right() * s) / s, bottom = std::round(b.bottom() * s) / s;
    // Bounds and clip are both absolute here, although m_cr still carries the translation.
    m_pages->page(primitive, {left, top, right - left, bottom - top}, clip(), m_cr);
}

void Renderer::push_clip(Rectangle b) {
    // Kept in absolute coordinates and updated while recording too, since clip() is passed along
    // with recorded calls. Cairo gets the local rectangle below because its matrix already holds
    // the translation.
    m_clips.push_back(m_clips.back().intersection(b.translated(m_translation)));
    if (m_record)
        return m_record->push_clip(b, {}, m_translation);
    cairo_save(m_cr);
    cairo_rectangle(m_cr, b.x, b.y, b.width, b.height);
    cairo_clip(m_cr);
}

void Renderer::push_clip(Rectangle b, Radius radius) {
    if (radius.is_zero())
        return push_clip(b);
    // Only the bounding rectangle is tracked, so clip() still includes the corners that cairo's
    // rounded clip cuts off.
    m_clips.push_back(m_clips.back().intersection(b.translated(m_translation)));
    if (m_record)
        return m_record->push_clip(b, radius, m_translation);
    cairo_save(m_cr);
    rounded_rectangle_path(m_cr, b, radius);
    cairo_clip(m_cr);
}

// Needs a matching push_clip, with anything pushed since already popped: cairo_restore undoes the
// latest save, whichever kind made it.
void Renderer::pop_clip() {
    m_clips.pop_back();
    if (m_record)
        return m_record->pop_clip();
    cairo_restore(m_cr);
}

void Renderer::push_translation(Vector offset) {
    // Saves the whole previous sum, so popping returns to exactly that value instead of
    // subtracting and gathering rounding errors.
    m_translations.push_back(m_translation);
    m_translation = m_translation + offset;
    if (m_record)
        return m_record->push_translation(offset);
    cairo_save(m_cr);
    cairo_translate(m_cr, offset.x, offset.y);
}

void Renderer::pop_translation() {
    m_translation = m_translations.back();
    m_translations.pop_back();
    if (m_record)
        return m_record->pop_translation();
    cairo_restore(m_cr);
}

} // namespace darv::ui
