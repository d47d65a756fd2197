#include "frame_record.h"

#include "darv/ui/font.h"
#include "darv/ui/renderer.h"
#include "svg_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace darv::ui {

namespace {

// splitmix64's finaliser over the running hash and the next value: every input bit reaches
// every output bit, and order matters, as it must for calls drawn over each other.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    std::uint64_t x = h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

struct Hash {
    std::uint64_t h;
    Hash& operator<<(std::uint64_t v) {
        h = mix(h, v);
        return *this;
    }
    Hash& operator<<(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return *this << std::uint64_t(u);
    }
    Hash& operator<<(Point p) { return *this << p.x << p.y; }
    Hash& operator<<(Vector v) { return *this << v.x << v.y; }
    Hash& operator<<(const Rectangle& r) { return *this << r.x << r.y << r.width << r.height; }
    Hash& operator<<(const Color& c) { return *this << c.r << c.g << c.b << c.a; }
    Hash& operator<<(const Radius& r) {
        return *this << r.top_left << r.top_right << r.bottom_right << r.bottom_left;
    }
    Hash& operator<<(const std::optional<Color>& c) {
        if (!c)
            return *this << std::uint64_t(0);
        return *this << std::uint64_t(1) << *c;
    }
};

enum Tag : std::uint64_t { QuadTag = 1, ParagraphTag, SvgTag, GeometryTag, PageTag, ClipTag };

bool finite(const Rectangle& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
           std::isfinite(r.height);
}

Rectangle united(const Rectangle& a, const Rectangle& b) {
    const float l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

Rectangle grown(const Rectangle& r, float by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// The window pixels a canvas shape's ink may cover, from its own origin.
Rectangle shape_reach(const Shape& shape) {
    return std::visit(
        [](const auto& g) -> Rectangle {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, shape::FillRect> ||
                          std::is_same_v<T, shape::FillRoundedRect>) {
                return g.rect;
            } else if constexpr (std::is_same_v<T, shape::StrokeRoundedRect>) {
                return grown(g.rect, g.width);
            } else if constexpr (std::is_same_v<T, shape::Line>) {
                Rectangle r{std::min(g.from.x, g.to.x), std::min(g.from.y, g.to.y),
                            std::abs(g.to.x - g.from.x), std::abs(g.to.y - g.from.y)};
                return grown(r, g.width);
            } else if constexpr (std::is_same_v<T, shape::Polygon>) {
                if (g.points.empty())
                    return {};
                float l = g.points[0].x, t = g.points[0].y, r = l, b = t;
                for (const Point& p : g.points) {
                    l = std::min(l, p.x);
                    t = std::min(t, p.y);
                    r = std::max(r, p.x);
                    b = std::max(b, p.y);
                }
                // A stroked corner's mitre reaches past the points by several line widths.
                return grown({l, t, r - l, b - t}, g.fill ? 0 : 6 * g.width);
            } else {
                return grown(
                    {g.center.x - g.radius, g.center.y - g.radius, 2 * g.radius, 2 * g.radius},
                    g.fill ? 0 : g.width);
            }
        },
        shape);
}

void hash_shape(Hash& h, const Shape& shape) {
    h << std::uint64_t(shape.index());
    std::visit(
        [&](const auto& g) {
            using T = std::decay_t<decltype(g)>;
            h << g.color;
            if constexpr (std::is_same_v<T, shape::FillRect>) {
                h << g.rect;
            } else if constexpr (std::is_same_v<T, shape::FillRoundedRect>) {
                h << g.rect << g.radius;
            } else if constexpr (std::is_same_v<T, shape::StrokeRoundedRect>) {
                h << g.rect << g.radius << g.width;
            } else if constexpr (std::is_same_v<T, shape::Line>) {
                h << g.from << g.to << g.width;
            } else if constexpr (std::is_same_v<T, shape::Polygon>) {
                h << std::uint64_t(g.points.size()) << std::uint64_t(g.fill) << g.width;
                for (const Point& p : g.points)
                    h << p;
            } else {
                h << g.center << g.radius << std::uint64_t(g.fill) << g.width;
            }
        },
        shape);
}

// Past the reach each call works out, for antialiased edges and rounding to device pixels.
constexpr float edge_margin = 2;

} // namespace

FrameRecord::FrameRecord(int width, int height, float scale, bool pages_in_frame)
    : m_width(std::max(0, width)), m_height(std::max(0, height)), m_scale(scale > 0 ? scale : 1),
      m_pages_in_frame(pages_in_frame), m_columns((m_width + tile_size - 1) / tile_size),
      m_rows((m_height + tile_size - 1) / tile_size),
      m_tiles(std::size_t(m_columns) * std::size_t(m_rows), 0), m_outside(m_tiles) {
    m_clip_hashes.push_back((Hash{0} << m_scale << std::uint64_t(m_pages_in_frame)).h);
    m_translations.push_back({});
    constexpr float far = 1e9f;
    m_clip_rects.push_back({-far, -far, 2 * far, 2 * far});
    m_rounded_clips.push_back(false);
    m_content_clips.push_back(0);
}

PixelBox FrameRecord::inner_device_box(Rectangle r) const {
    if (!finite(r))
        return {0, 0, m_width, m_height};
    if (!(r.width > 0) || !(r.height > 0))
        return {};
    auto clamp = [](double v, int limit) { return int(std::clamp(v, 0.0, double(limit))); };
    const PixelBox box{clamp(std::ceil(double(r.x) * m_scale), m_width),
                       clamp(std::ceil(double(r.y) * m_scale), m_height),
                       clamp(std::floor(double(r.right()) * m_scale), m_width),
                       clamp(std::floor(double(r.bottom()) * m_scale), m_height)};
    return box.empty() ? PixelBox{} : box;
}

PixelBox FrameRecord::device_box(Rectangle r) const {
    if (!finite(r))
        return {0, 0, m_width, m_height};
    if (!(r.width > 0) || !(r.height > 0))
        return {};
    const double x0 = std::floor(double(r.x) * m_scale) - 1;
    const double y0 = std::floor(double(r.y) * m_scale) - 1;
    const double x1 = std::ceil(double(r.right()) * m_scale) + 1;
    const double y1 = std::ceil(double(r.bottom()) * m_scale) + 1;
    auto clamp = [](double v, int limit) { return int(std::clamp(v, 0.0, double(limit))); };
    const PixelBox box{clamp(x0, m_width), clamp(y0, m_height), clamp(x1, m_width),
                       clamp(y1, m_height)};
    return box.empty() ? PixelBox{} : box;
}

void FrameRecord::add(Call call, std::uint64_t hash, Rectangle reach, Rectangle clip,
                      bool exact_under_clip, std::uint64_t content_hash, PixelBox even,
                      bool movable, bool opaque, PixelBox outer) {
    const Rectangle exact_clip = clip;
    clip = grown(clip, edge_margin);
    const Rectangle inked = finite(reach) ? grown(reach, edge_margin).intersection(clip) : clip;
    PixelBox pixels = device_box(inked);
    if (m_open && finite(exact_clip) && !pixels.empty()) {
        // Inside a layer, ink stays within the pixels its clip's edges touch: the margins must
        // not reach the tiles beside the layer, which would change with every scroll.
        const auto clamp = [](double v, int limit) { return int(std::clamp(v, 0.0, double(limit))); };
        const PixelBox edge{clamp(std::floor(double(exact_clip.x) * m_scale), m_width),
                            clamp(std::floor(double(exact_clip.y) * m_scale), m_height),
                            clamp(std::ceil(double(exact_clip.right()) * m_scale), m_width),
                            clamp(std::ceil(double(exact_clip.bottom()) * m_scale), m_height)};
        pixels = {std::max(pixels.x0, edge.x0), std::max(pixels.y0, edge.y0),
                  std::min(pixels.x1, edge.x1), std::min(pixels.y1, edge.y1)};
        if (pixels.empty())
            pixels = {};
    }
    const bool outside = !m_open || !m_layers[*m_open].movable;
    if (!pixels.empty())
        for (int y = pixels.y0 / tile_size; y <= (pixels.y1 - 1) / tile_size; ++y)
            for (int x = pixels.x0 / tile_size; x <= (pixels.x1 - 1) / tile_size; ++x) {
                const std::size_t at = std::size_t(y) * std::size_t(m_columns) + std::size_t(x);
                m_tiles[at] = mix(m_tiles[at], hash);
                if (outside)
                    m_outside[at] = mix(m_outside[at], hash);
            }
    // A call that paints nothing (a box with no fill, border or shadow) changes no layer.
    const bool paints = !(even.x0 == 0 && even.y0 == 0 && even.x1 == m_width && even.y1 == m_height &&
                          std::holds_alternative<QuadCall>(call));
    if (!pixels.empty() && paints) {
        for (std::size_t i = 0; i < m_layers.size(); ++i) {
            Layer& layer = m_layers[i];
            if (!layer.movable || !meets(pixels, layer.box))
                continue;
            if (m_open != i) {
                // Drawn over a layer already closed: a straight fill by the pixels it touches.
                const PixelBox over = outer.empty() ? pixels : outer;
                if (meets(over, layer.box))
                    layer.above.push_back(over);
                continue;
            }
            if (!movable) {
                layer.movable = false;
                continue;
            }
            // A curved call the layer's clip cuts is drawn a shade apart where the cut falls
            // elsewhere on it: its tiles count as changed whenever the layer moves.
            const PixelBox whole = device_box(finite(reach) ? grown(reach, edge_margin) : clip);
            const bool cut = whole.y0 < layer.box.y0 || whole.y1 > layer.box.y1 ||
                             whole.x0 < layer.box.x0 || whole.x1 > layer.box.x1;
            std::uint64_t h = content_hash;
            if (cut && !exact_under_clip)
                h = (Hash{h} << layer.ty).h;
            const float t = float(tile_size);
            const int top = std::max(pixels.y0, layer.box.y0), bottom = std::min(pixels.y1, layer.box.y1);
            const int left = std::max(pixels.x0, layer.box.x0), right = std::min(pixels.x1, layer.box.x1);
            const int r0 = std::max(0, int(std::floor((float(top) - layer.ty) / t)) - layer.first_row);
            const int r1 = std::min(layer.rows - 1,
                                    int(std::floor((float(bottom - 1) - layer.ty) / t)) - layer.first_row);
            const int c0 = std::max(0, (left - layer.box.x0) / tile_size);
            const int c1 = std::min(layer.columns - 1, (right - 1 - layer.box.x0) / tile_size);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    std::uint64_t& tile =
                        layer.tiles[std::size_t(r) * std::size_t(layer.columns) + std::size_t(c)];
                    tile = mix(tile, h);
                }
        }
    }
    m_ops.push_back({std::move(call), pixels, exact_under_clip, hash, even, opaque,
                     outer.empty() ? pixels : outer,
                     // A rounded clip around it leaves the pixels its corners cut blended.
                     opaque && !m_rounded_clips.back() ? even : PixelBox{}});
}

void FrameRecord::fill_quad(Rectangle b, const Quad& quad, const Place& at) {
    const Rectangle w = b.translated(at.translation);
    const auto hash_from = [&](Vector origin, std::uint64_t clips) {
        Hash h{clips};
        h << QuadTag << w.translated(-origin) << quad.background << quad.border.color
          << quad.border.width << quad.border.radius << quad.shadow.color << quad.shadow.offset
          << quad.shadow.blur_radius;
        return h.h;
    };
    const Hash h{hash_from({}, m_clip_hashes.back())};
    const std::uint64_t content = in_layer() ? hash_from(layer_origin(), layer_clips()) : 0;
    // The pixels it paints alike: all of them when it paints nothing, the inside of a straight
    // box without a border or shadow.
    const bool shadow = quad.shadow.color.a > 0;
    const bool border = quad.border.width > 0 && quad.border.color.a > 0;
    const bool background = quad.background && quad.background->a > 0;
    PixelBox even, outer;
    bool opaque = false;
    if (!shadow && !border && !background) {
        even = {0, 0, m_width, m_height};
    } else if (!shadow && !border && quad.border.radius.is_zero()) {
        const Rectangle painted = w.intersection(at.clip);
        even = inner_device_box(painted);
        // Cairo's coverage of a straight box stays within the pixels its edges touch.
        const auto clamp = [](double v, int limit) { return int(std::clamp(v, 0.0, double(limit))); };
        outer = {clamp(std::floor(double(painted.x) * m_scale), m_width),
                 clamp(std::floor(double(painted.y) * m_scale), m_height),
                 clamp(std::ceil(double(painted.right()) * m_scale), m_width),
                 clamp(std::ceil(double(painted.bottom()) * m_scale), m_height)};
        if (outer.empty())
            outer = {};
        opaque = background && quad.background->a >= 1.0f;
    }
    Rectangle reach = w;
    if (quad.shadow.color.a > 0) {
        // The blurred mask reaches a padding past the box, and its clip two pixels past that.
        const float pad = std::max(0.0f, std::ceil(quad.shadow.blur_radius)) + 1 + 2 + 1 / m_scale;
        reach = united(reach, grown(w.translated(quad.shadow.offset), pad));
    }
    // Straight boxes fill the same under any clip, and the blurred mask sits on whole pixels;
    // rounded corners are curves.
    add(QuadCall{b, quad}, h.h, reach, at.clip, quad.border.radius.is_zero(), content, even, true,
        opaque, outer);
}

void FrameRecord::draw_paragraph(const Paragraph& paragraph, Point position, Color color,
                                 const Place& at) {
    const Point p{position.x + at.translation.x, position.y + at.translation.y};
    Hash h{m_clip_hashes.back()};
    h << ParagraphTag << paragraph.serial() << p << color;
    std::uint64_t content = 0;
    if (in_layer()) {
        const Vector o = layer_origin();
        content = (Hash{layer_clips()} << ParagraphTag << paragraph.serial()
                                       << Point{p.x - o.x, p.y - o.y} << color)
                      .h;
    }
    const Size size = paragraph.size();
    Rectangle reach =
        united({p.x, p.y, size.width, size.height}, paragraph.ink_bounds().translated({p.x, p.y}));
    // Italics and the swash of a Nastaliq letter can lean past the ink Pango reports.
    reach = grown(reach, 2 + paragraph.line_height() / 4);
    add(ParagraphCall{&paragraph, position, color}, h.h, reach, at.clip, true, content);
}

void FrameRecord::draw_svg(const SvgHandle& svg, Rectangle b, std::optional<Color> tint,
                           const Place& at) {
    const Rectangle w = b.translated(at.translation);
    const auto hash_from = [&](Vector origin, std::uint64_t clips) {
        Hash h{clips};
        h << SvgTag << std::uint64_t(svg.is_valid()) << w.translated(-origin) << tint;
        if (svg.data())
            h << std::uint64_t(svg.data()->source_hash);
        return h.h;
    };
    const std::uint64_t content = in_layer() ? hash_from(layer_origin(), layer_clips()) : 0;
    add(SvgCall{svg, b, tint}, hash_from({}, m_clip_hashes.back()), w, at.clip, false, content);
}

void FrameRecord::draw_geometry(const Geometry& geometry, Point origin, const Place& at) {
    const Point o{origin.x + at.translation.x, origin.y + at.translation.y};
    Hash h{m_clip_hashes.back()};
    h << GeometryTag << o << std::uint64_t(geometry.size());
    Hash c{layer_clips()};
    if (in_layer())
        c << GeometryTag << Point{o.x - layer_origin().x, o.y - layer_origin().y}
          << std::uint64_t(geometry.size());
    std::optional<Rectangle> reach;
    for (const Shape& s : geometry) {
        hash_shape(h, s);
        if (in_layer())
            hash_shape(c, s);
        const Rectangle r = shape_reach(s).translated({o.x, o.y});
        reach = reach ? united(*reach, r) : r;
    }
    add(GeometryCall{geometry, origin}, h.h, reach.value_or(Rectangle{}), at.clip, false,
        in_layer() ? c.h : 0);
}

bool FrameRecord::page_painted_exactly(Rectangle b, const core::PageRaster& picture) const {
    // As the renderer places a page (whole device pixels) and the Cairo page sink decides
    // between a picture scaled apart and one sampled in place.
    const TextureLimits limits;
    if (!finite(b) || picture.width == 0 || picture.height == 0 ||
        picture.width > limits.width || picture.height > limits.height)
        return false;
    const float s = m_scale;
    const float left = std::round(b.x * s) / s, top = std::round(b.y * s) / s;
    const float right = std::round(b.right() * s) / s, bottom = std::round(b.bottom() * s) / s;
    const float x = left * s, y = top * s, w = (right - left) * s, h = (bottom - top) * s;
    auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v); };
    auto exact = [](std::uint32_t texture, double drawn) {
        return drawn > 0 && (double(texture) == drawn || double(texture) == 2 * drawn);
    };
    return whole(x) && whole(y) && whole(w) && whole(h) && exact(picture.width, w) &&
           exact(picture.height, h);
}

void FrameRecord::damage_page(const core::PageRaster& picture, Rectangle w, Rectangle clip,
                              bool exact) {
    const auto before =
        std::find_if(m_shown_before.begin(), m_shown_before.end(),
                     [&](const ShownPicture& p) { return p.raster == &picture; });
    if (m_know_before && before == m_shown_before.end())
        return; // another raster than the frame before's: the hash says so
    if (m_know_before && before->version == picture.version)
        return;
    Rectangle changed = w;
    if (m_know_before && exact && before->version >= picture.floor && before->version < picture.version) {
        std::optional<core::RowBand> rows;
        for (const core::RasterChange& c : picture.history)
            if (c.version > before->version)
                rows = rows ? core::RowBand{std::min(rows->top, c.rows.top),
                                            std::max(rows->bottom, c.rows.bottom)}
                            : c.rows;
        if (rows) {
            // A picture scaled to half its size blends a row or two past the changed ones.
            const float k = w.height / float(picture.height);
            const float margin = 8 / m_scale;
            const float top = w.y + float(rows->top) * k - margin;
            const float bottom = w.y + float(rows->bottom) * k + margin;
            changed = Rectangle{w.x, top, w.width, bottom - top}.intersection(w);
        }
    }
    const PixelBox box = device_box(changed.intersection(grown(clip, edge_margin)));
    if (!box.empty())
        m_damage.push_back(box);
}

void FrameRecord::draw_page(PagePrimitive& primitive, Rectangle b, const Place& at) {
    const Rectangle w = b.translated(at.translation);
    Hash h{m_clip_hashes.back()};
    h << PageTag << primitive.key << w << at.clip;
    bool exact = !m_pages_in_frame;
    PixelBox cover;
    if (m_pages_in_frame) {
        // Painted into the frame, a page's pixels are its raster's. The raster is named by its
        // address and size; one changed in place counts its version up, and the rows it changed
        // since the frame before are damaged apart from the hashes.
        const auto picture = primitive.picture();
        h << std::uint64_t(reinterpret_cast<std::uintptr_t>(picture.get()));
        m_pictures.push_back(picture);
        if (picture) {
            h << std::uint64_t(picture->width) << std::uint64_t(picture->height);
            exact = page_painted_exactly(w, *picture);
            m_shown.push_back({picture.get(), picture->version});
            damage_page(*picture, w, at.clip, exact);
            // Copied on whole pixels, the picture replaces every pixel wholly inside its place
            // and the clip: what was drawn there before it is never seen. A rounded clip cuts
            // its corners by coverage, which blends with what lies under them.
            if (exact && !m_rounded_clips.back()) {
                const float s = m_scale;
                const float left = std::round(w.x * s) / s, top = std::round(w.y * s) / s;
                const float right = std::round(w.right() * s) / s;
                const float bottom = std::round(w.bottom() * s) / s;
                cover = inner_device_box(
                    Rectangle{left, top, right - left, bottom - top}.intersection(at.clip));
            }
        }
    }
    // A hole in the frame is a straight box; a picture painted into it is sampled, unless it
    // is copied from a picture scaled apart. A page is never moved with a scrolled layer.
    add(PageCall{&primitive, b}, h.h, w.intersection(at.clip), at.clip, exact, 0, {}, false);
    m_ops.back().cover = cover;
}

void FrameRecord::push_clip(Rectangle b, Radius radius, Vector translation) {
    const Rectangle w = b.translated(translation);
    m_clip_hashes.push_back((Hash{m_clip_hashes.back()} << ClipTag << w << radius).h);
    m_clip_rects.push_back(m_clip_rects.back().intersection(w));
    m_rounded_clips.push_back(m_rounded_clips.back() || !radius.is_zero());
    m_content_clips.push_back(
        (Hash{m_content_clips.back()} << ClipTag << w.translated(-m_open_origin) << radius).h);
    m_ops.push_back({ClipCall{b, radius}, {}});
}

void FrameRecord::pop_clip() {
    if (m_clip_hashes.size() > 1) {
        m_clip_hashes.pop_back();
        m_clip_rects.pop_back();
        m_rounded_clips.pop_back();
        m_content_clips.pop_back();
    }
    m_ops.push_back({PopClip{}, {}});
}

void FrameRecord::push_translation(Vector offset) {
    const bool after_clip = !m_ops.empty() && std::holds_alternative<ClipCall>(m_ops.back().call);
    m_translations.push_back(m_translations.back() + offset);
    // A translation right inside a clip opens a layer, unless one is open: layers inside
    // layers are drawn as the outer layer's content.
    if (after_clip && !m_open) {
        Layer layer;
        layer.key = (Hash{m_clip_hashes.back()} << std::uint64_t(m_layers.size())).h;
        layer.box = inner_device_box(m_clip_rects.back());
        const Vector origin = m_translations.back();
        layer.tx = origin.x * m_scale;
        layer.ty = origin.y * m_scale;
        const Rectangle& c = m_clip_rects.back();
        const auto whole = [&](float v) {
            const double d = double(v) * m_scale;
            return std::abs(d - std::round(d)) < 1e-3;
        };
        layer.movable = !layer.box.empty() && !m_rounded_clips.back() && finite(c) && whole(c.x) &&
                        whole(c.y) && whole(c.right()) && whole(c.bottom());
        // What lies under the box must look the same wherever the content moves: fills even
        // across it, or anything an opaque one of them hides.
        Hash under{0};
        bool even = true;
        for (const Op& op : m_ops) {
            if (op.pixels.empty() || !meets(op.outer, layer.box))
                continue;
            if (op.opaque && holds(op.even, layer.box)) {
                even = true;
                under = Hash{0};
            } else if (!holds(op.even, layer.box)) {
                even = false;
            }
            under << op.hash;
        }
        layer.movable = layer.movable && even;
        layer.under = under.h;
        if (layer.movable) {
            const float t = float(tile_size);
            layer.first_row = int(std::floor((float(layer.box.y0) - layer.ty) / t));
            layer.rows = int(std::floor((float(layer.box.y1 - 1) - layer.ty) / t)) - layer.first_row + 1;
            layer.columns = (layer.box.x1 - layer.box.x0 + tile_size - 1) / tile_size;
            layer.tiles.assign(std::size_t(layer.rows) * std::size_t(layer.columns), 0);
        }
        m_open = m_layers.size();
        m_open_depth = m_translations.size();
        m_open_origin = origin;
        m_content_clips.push_back(0);
        m_layers.push_back(std::move(layer));
    }
    m_ops.push_back({TranslationCall{offset}, {}});
}

void FrameRecord::pop_translation() {
    if (m_open && m_translations.size() == m_open_depth) {
        m_open.reset();
        m_open_origin = {};
        m_content_clips.pop_back();
    }
    if (m_translations.size() > 1)
        m_translations.pop_back();
    m_ops.push_back({PopTranslation{}, {}});
}

void FrameRecord::replay(Renderer& target, const std::vector<PixelBox>* within) const {
    auto reaches = [&](const PixelBox& p) {
        if (!within)
            return true;
        return std::any_of(within->begin(), within->end(), [&](const PixelBox& b) {
            return meets(p, b);
        });
    };
    // Painting one box, a call is left out where a call after it replaces every pixel it
    // would leave in the box (the canvas, a sheet and its shadow under a page's picture).
    std::vector<std::size_t> covers;
    if (within && within->size() == 1) {
        const PixelBox& b = within->front();
        for (std::size_t i = 0; i < m_ops.size(); ++i) {
            const PixelBox& c = m_ops[i].cover;
            if (!c.empty() && meets(c, b))
                covers.push_back(i);
        }
    }
    auto hidden = [&](std::size_t i) {
        if (covers.empty() || covers.back() <= i)
            return false;
        const PixelBox in = intersection(m_ops[i].pixels, within->front());
        if (in.empty())
            return false;
        return std::any_of(std::upper_bound(covers.begin(), covers.end(), i), covers.end(),
                           [&](std::size_t c) { return holds(m_ops[c].cover, in); });
    };
    for (std::size_t i = 0; i < m_ops.size(); ++i) {
        const Op& op = m_ops[i];
        const auto reaches_shown = [&](const PixelBox& p) { return reaches(p) && !hidden(i); };
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, QuadCall>) {
                    if (reaches_shown(op.pixels))
                        target.fill_quad(c.bounds, c.quad);
                } else if constexpr (std::is_same_v<T, ParagraphCall>) {
                    if (reaches_shown(op.pixels))
                        target.draw_paragraph(*c.paragraph, c.position, c.color);
                } else if constexpr (std::is_same_v<T, SvgCall>) {
                    if (reaches_shown(op.pixels))
                        target.draw_svg(c.svg, c.bounds, c.tint);
                } else if constexpr (std::is_same_v<T, GeometryCall>) {
                    if (reaches_shown(op.pixels))
                        target.draw_geometry(c.geometry, c.origin);
                } else if constexpr (std::is_same_v<T, PageCall>) {
                    target.draw_page(*c.primitive, c.bounds);
                } else if constexpr (std::is_same_v<T, ClipCall>) {
                    target.push_clip(c.bounds, c.radius);
                } else if constexpr (std::is_same_v<T, PopClip>) {
                    target.pop_clip();
                } else if constexpr (std::is_same_v<T, TranslationCall>) {
                    target.push_translation(c.offset);
                } else {
                    target.pop_translation();
                }
            },
            op.call);
    }
}

std::vector<PixelBox> FrameRecord::holding_whole_calls(std::vector<PixelBox> boxes) const {
    auto united = [](const PixelBox& a, const PixelBox& b) {
        return PixelBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                        std::max(a.y1, b.y1)};
    };
    // A call hidden where it meets the box, under an opaque fill drawn after it (a page under
    // the board), leaves no pixel there to differ.
    std::vector<std::size_t> covers;
    for (std::size_t i = 0; i < m_ops.size(); ++i)
        if (!m_ops[i].cover.empty())
            covers.push_back(i);
    const auto hidden = [&](std::size_t i, const PixelBox& box) {
        const PixelBox in = intersection(m_ops[i].pixels, box);
        return std::any_of(covers.begin(), covers.end(),
                           [&](std::size_t c) { return c > i && holds(m_ops[c].cover, in); });
    };
    // Growing may take in further calls, and boxes that come to overlap are painted as one
    // (each would otherwise paint what they share): go round until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        for (PixelBox& box : boxes)
            for (std::size_t i = 0; i < m_ops.size(); ++i) {
                const Op& op = m_ops[i];
                if (op.exact_under_clip || op.pixels.empty() || !meets(op.pixels, box) ||
                    hidden(i, box))
                    continue;
                const PixelBox u = united(box, op.pixels);
                if (u != box) {
                    box = u;
                    changed = true;
                }
            }
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size();) {
                if (meets(boxes[i], boxes[j])) {
                    boxes[i] = united(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + std::ptrdiff_t(j));
                    changed = true;
                } else {
                    ++j;
                }
            }
    }
    return boxes;
}

std::vector<PixelBox> FrameRecord::cut_at_cover(const PixelBox& box) const {
    const auto area = [](const PixelBox& b) {
        return b.empty() ? std::int64_t(0) : std::int64_t(b.x1 - b.x0) * (b.y1 - b.y0);
    };
    // The last cover that holds most of the box hides the most under it (the desk under a
    // page covers all of the box too, and hides nothing). A cover of a few rows saves less than
    // painting the strips apart costs.
    PixelBox inner;
    for (const Op& op : m_ops)
        if (!op.cover.empty()) {
            const PixelBox in = intersection(op.cover, box);
            if (area(in) * 2 >= area(box))
                inner = in;
        }
    if (inner.empty() || inner == box)
        return {box};
    std::vector<PixelBox> parts{inner};
    const PixelBox strips[] = {{box.x0, box.y0, box.x1, inner.y0},
                               {box.x0, inner.y1, box.x1, box.y1},
                               {box.x0, inner.y0, inner.x0, inner.y1},
                               {inner.x1, inner.y0, box.x1, inner.y1}};
    for (const PixelBox& strip : strips)
        if (!strip.empty())
            parts.push_back(strip);
    // Every call the cuts go through must come out the same under a clip.
    const PixelBox frame{0, 0, m_width, m_height};
    for (const Op& op : m_ops) {
        const bool paints_nothing = std::holds_alternative<QuadCall>(op.call) && op.even == frame;
        if (op.exact_under_clip || op.pixels.empty() || paints_nothing)
            continue;
        int reached = 0;
        for (const PixelBox& part : parts)
            reached += !intersection(op.pixels, part).empty();
        if (reached > 1)
            return {box};
    }
    return parts;
}

std::vector<bool> changed_tiles(const FrameRecord& frame,
                                const std::vector<std::uint64_t>* before) {
    const std::vector<std::uint64_t>& now = frame.tiles();
    std::vector<bool> changed(now.size(), true);
    if (!before || before->size() != now.size())
        return changed;
    for (std::size_t i = 0; i < now.size(); ++i)
        changed[i] = now[i] != (*before)[i];
    constexpr int t = FrameRecord::tile_size;
    for (const PixelBox& b : frame.damage())
        for (int y = b.y0 / t; y <= (b.y1 - 1) / t && y < frame.rows(); ++y)
            for (int x = b.x0 / t; x <= (b.x1 - 1) / t && x < frame.columns(); ++x)
                changed[std::size_t(y) * std::size_t(frame.columns()) + std::size_t(x)] = true;
    return changed;
}

std::vector<PixelBox> damaged_boxes(const FrameRecord& frame, const std::vector<bool>& changed) {
    constexpr int t = FrameRecord::tile_size;
    std::vector<PixelBox> boxes;
    // Boxes that reach the row of tiles above the current one, by index into `boxes`.
    std::vector<std::size_t> open, next;
    for (int ty = 0; ty < frame.rows(); ++ty) {
        next.clear();
        const int y0 = ty * t, y1 = std::min(frame.height(), y0 + t);
        for (int tx = 0; tx < frame.columns();) {
            if (!changed[std::size_t(ty) * std::size_t(frame.columns()) + std::size_t(tx)]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < frame.columns() &&
                   changed[std::size_t(ty) * std::size_t(frame.columns()) + std::size_t(end)])
                ++end;
            const int x0 = tx * t, x1 = std::min(frame.width(), end * t);
            auto above = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
                return boxes[i].x0 == x0 && boxes[i].x1 == x1;
            });
            if (above != open.end()) {
                boxes[*above].y1 = y1;
                next.push_back(*above);
            } else {
                boxes.push_back({x0, y0, x1, y1});
                next.push_back(boxes.size() - 1);
            }
            tx = end;
        }
        std::swap(open, next);
    }
    return boxes;
}

} // namespace darv::ui

namespace darv::ui {

std::vector<LayerMove> layer_moves(const FrameRecord& frame,
                                   const std::vector<FrameRecord::Layer>& before) {
    const std::vector<FrameRecord::Layer>& layers = frame.layers();
    std::vector<LayerMove> moves;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const FrameRecord::Layer& now = layers[i];
        if (!now.movable)
            continue;
        const auto was = std::find_if(before.begin(), before.end(), [&](const FrameRecord::Layer& l) {
            return l.key == now.key;
        });
        if (was == before.end() || !was->movable || was->box != now.box || was->under != now.under ||
            was->tx != now.tx || was->columns != now.columns)
            continue;
        const float shift = now.ty - was->ty;
        const int dy = int(std::lround(shift));
        const int height = now.box.y1 - now.box.y0;
        if (dy == 0 || std::abs(shift - float(dy)) > 1e-3f || std::abs(dy) >= height)
            continue;
        LayerMove move{now.box, dy, {}};
        const PixelBox& b = now.box;
        // What comes into view.
        if (dy > 0)
            move.damage.push_back({b.x0, b.y0, b.x1, b.y0 + dy});
        else
            move.damage.push_back({b.x0, b.y1 + dy, b.x1, b.y1});
        // Content tiles drawn otherwise than before, row by row as runs.
        constexpr int t = FrameRecord::tile_size;
        for (int r = 0; r < now.rows; ++r) {
            const int row = now.first_row + r;
            const int old_r = row - was->first_row;
            const double top = double(row) * t + double(now.ty);
            const PixelBox band{b.x0, int(std::floor(top)), b.x1, int(std::ceil(top + t))};
            for (int c = 0; c < now.columns;) {
                const auto differs = [&](int col) {
                    if (old_r < 0 || old_r >= was->rows)
                        return true;
                    return now.tiles[std::size_t(r) * std::size_t(now.columns) + std::size_t(col)] !=
                           was->tiles[std::size_t(old_r) * std::size_t(was->columns) + std::size_t(col)];
                };
                if (!differs(c)) {
                    ++c;
                    continue;
                }
                int end = c;
                while (end < now.columns && differs(end))
                    ++end;
                const PixelBox run =
                    intersection({b.x0 + c * t, band.y0, b.x0 + end * t, band.y1}, b);
                if (!run.empty())
                    move.damage.push_back(run);
                c = end;
            }
        }
        // What is drawn over the layer, where it was (moved with the pixels) and where it is.
        for (const PixelBox& p : was->above) {
            const PixelBox moved = intersection({p.x0, p.y0 + dy, p.x1, p.y1 + dy}, b);
            if (!moved.empty())
                move.damage.push_back(moved);
        }
        for (const PixelBox& p : now.above) {
            const PixelBox in = intersection(p, b);
            if (!in.empty())
                move.damage.push_back(in);
        }
        moves.push_back(std::move(move));
    }
    // Two moved layers that overlap would move each other's pixels: neither moves. A layer
    // that does not move is under a moved one (hidden by an opaque fill) or drawn over it.
    std::vector<LayerMove> alone;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        bool apart = true;
        for (std::size_t j = 0; j < moves.size() && apart; ++j)
            apart = j == i || !meets(moves[j].box, moves[i].box);
        if (apart)
            alone.push_back(std::move(moves[i]));
    }
    return alone;
}

} // namespace darv::ui
