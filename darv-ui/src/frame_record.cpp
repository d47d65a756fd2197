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
      m_tiles(std::size_t(m_columns) * std::size_t(m_rows), 0) {
    m_clip_hashes.push_back((Hash{0} << m_scale << std::uint64_t(m_pages_in_frame)).h);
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
                      bool exact_under_clip) {
    clip = grown(clip, edge_margin);
    const Rectangle inked = finite(reach) ? grown(reach, edge_margin).intersection(clip) : clip;
    const PixelBox pixels = device_box(inked);
    if (!pixels.empty())
        for (int y = pixels.y0 / tile_size; y <= (pixels.y1 - 1) / tile_size; ++y)
            for (int x = pixels.x0 / tile_size; x <= (pixels.x1 - 1) / tile_size; ++x) {
                std::uint64_t& t =
                    m_tiles[std::size_t(y) * std::size_t(m_columns) + std::size_t(x)];
                t = mix(t, hash);
            }
    m_ops.push_back({std::move(call), pixels, exact_under_clip});
}

void FrameRecord::fill_quad(Rectangle b, const Quad& quad, const Place& at) {
    const Rectangle w = b.translated(at.translation);
    Hash h{m_clip_hashes.back()};
    h << QuadTag << w << quad.background << quad.border.color << quad.border.width
      << quad.border.radius << quad.shadow.color << quad.shadow.offset << quad.shadow.blur_radius;
    Rectangle reach = w;
    if (quad.shadow.color.a > 0) {
        // The blurred mask reaches a padding past the box, and its clip two pixels past that.
        const float pad = std::max(0.0f, std::ceil(quad.shadow.blur_radius)) + 1 + 2 + 1 / m_scale;
        reach = united(reach, grown(w.translated(quad.shadow.offset), pad));
    }
    // Straight boxes fill the same under any clip, and the blurred mask sits on whole pixels;
    // rounded corners are curves.
    add(QuadCall{b, quad}, h.h, reach, at.clip, quad.border.radius.is_zero());
}

void FrameRecord::draw_paragraph(const Paragraph& paragraph, Point position, Color color,
                                 const Place& at) {
    const Point p{position.x + at.translation.x, position.y + at.translation.y};
    Hash h{m_clip_hashes.back()};
    h << ParagraphTag << paragraph.serial() << p << color;
    const Size size = paragraph.size();
    Rectangle reach =
        united({p.x, p.y, size.width, size.height}, paragraph.ink_bounds().translated({p.x, p.y}));
    // Italics and the swash of a Nastaliq letter can lean past the ink Pango reports.
    reach = grown(reach, 2 + paragraph.line_height() / 4);
    add(ParagraphCall{&paragraph, position, color}, h.h, reach, at.clip, true);
}

void FrameRecord::draw_svg(const SvgHandle& svg, Rectangle b, std::optional<Color> tint,
                           const Place& at) {
    const Rectangle w = b.translated(at.translation);
    Hash h{m_clip_hashes.back()};
    h << SvgTag << std::uint64_t(svg.is_valid()) << w << tint;
    if (svg.data())
        h << std::uint64_t(svg.data()->source_hash);
    add(SvgCall{svg, b, tint}, h.h, w, at.clip, false);
}

void FrameRecord::draw_geometry(const Geometry& geometry, Point origin, const Place& at) {
    const Point o{origin.x + at.translation.x, origin.y + at.translation.y};
    Hash h{m_clip_hashes.back()};
    h << GeometryTag << o << std::uint64_t(geometry.size());
    std::optional<Rectangle> reach;
    for (const Shape& s : geometry) {
        hash_shape(h, s);
        const Rectangle r = shape_reach(s).translated({o.x, o.y});
        reach = reach ? united(*reach, r) : r;
    }
    add(GeometryCall{geometry, origin}, h.h, reach.value_or(Rectangle{}), at.clip, false);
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
        }
    }
    // A hole in the frame is a straight box; a picture painted into it is sampled, unless it
    // is copied from a picture scaled apart.
    add(PageCall{&primitive, b}, h.h, w.intersection(at.clip), at.clip, exact);
}

void FrameRecord::push_clip(Rectangle b, Radius radius, Vector translation) {
    const Rectangle w = b.translated(translation);
    m_clip_hashes.push_back((Hash{m_clip_hashes.back()} << ClipTag << w << radius).h);
    m_ops.push_back({ClipCall{b, radius}, {}});
}

void FrameRecord::pop_clip() {
    if (m_clip_hashes.size() > 1)
        m_clip_hashes.pop_back();
    m_ops.push_back({PopClip{}, {}});
}

void FrameRecord::push_translation(Vector offset) {
    m_ops.push_back({TranslationCall{offset}, {}});
}

void FrameRecord::pop_translation() {
    m_ops.push_back({PopTranslation{}, {}});
}

void FrameRecord::replay(Renderer& target, const std::vector<PixelBox>* within) const {
    auto reaches = [&](const PixelBox& p) {
        if (!within)
            return true;
        return std::any_of(within->begin(), within->end(), [&](const PixelBox& b) {
            return p.x0 < b.x1 && b.x0 < p.x1 && p.y0 < b.y1 && b.y0 < p.y1;
        });
    };
    for (const Op& op : m_ops) {
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, QuadCall>) {
                    if (reaches(op.pixels))
                        target.fill_quad(c.bounds, c.quad);
                } else if constexpr (std::is_same_v<T, ParagraphCall>) {
                    if (reaches(op.pixels))
                        target.draw_paragraph(*c.paragraph, c.position, c.color);
                } else if constexpr (std::is_same_v<T, SvgCall>) {
                    if (reaches(op.pixels))
                        target.draw_svg(c.svg, c.bounds, c.tint);
                } else if constexpr (std::is_same_v<T, GeometryCall>) {
                    if (reaches(op.pixels))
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
    auto meets = [](const PixelBox& a, const PixelBox& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    auto united = [](const PixelBox& a, const PixelBox& b) {
        return PixelBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                        std::max(a.y1, b.y1)};
    };
    // Growing may take in further calls, and boxes that come to overlap are painted as one
    // (each would otherwise paint what they share): go round until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        for (PixelBox& box : boxes)
            for (const Op& op : m_ops) {
                if (op.exact_under_clip || op.pixels.empty() || !meets(op.pixels, box))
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
