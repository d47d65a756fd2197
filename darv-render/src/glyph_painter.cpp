#include "darv/render/glyph_painter.h"

#include "shown_glyphs.h"

#include <darv/render/cairo_handle.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace darv::render {
namespace {

// The layout engine's markers: an invisible glyph (such as the direction mark that starts
// every layout text) and a character the font lacks (drawn as the font's missing glyph).
constexpr std::uint32_t empty_glyph = 0x0FFFFFFF;
constexpr std::uint32_t unknown_glyph_flag = 0x10000000;

bool is_empty_glyph(const layout::Glyph& glyph) {
    return glyph.id == empty_glyph;
}

cairo_glyph_t to_cairo_glyph(const layout::Glyph& glyph, float baseline) {
    unsigned long index = (glyph.id & unknown_glyph_flag) ? 0 : glyph.id;
    return cairo_glyph_t{index, double(glyph.x) + glyph.x_offset,
                         double(baseline) + glyph.y_offset};
}

} // namespace

ShownGlyphs collect_glyphs(const layout::GlyphRun& run, float baseline) {
    ShownGlyphs shown;
    shown.glyphs.reserve(run.glyphs.size());
    for (const auto& glyph : run.glyphs)
        if (!is_empty_glyph(glyph))
            shown.glyphs.push_back(to_cairo_glyph(glyph, baseline));
    return shown;
}

namespace {

// Whether one cairo call can draw glyphs of both runs: the same face, size, colour and
// synthesis. Underlines are drawn per run afterwards, so they may differ.
bool drawn_alike(const layout::GlyphRun& a, const layout::GlyphRun& b) {
    return a.font == b.font && a.size == b.size && a.colour == b.colour &&
           a.synthesis == b.synthesis;
}

} // namespace

std::vector<ShownGlyphs> collect_line_in_text_order(
    const layout::TextLayout& layout, const layout::LayoutLine& line,
    const std::vector<std::optional<BlankGlyph>>& blanks) {
    constexpr std::size_t whole_run = SIZE_MAX;
    struct Entry {
        std::uint32_t start;
        std::size_t run;
        std::size_t cluster; // index into the run's clusters, or `whole_run`
    };
    const auto text_size = std::uint32_t(layout.text.size());
    std::vector<Entry> entries;
    std::size_t cluster_count = 0;
    for (const layout::GlyphRun& run : line.runs)
        cluster_count += std::max<std::size_t>(run.clusters.size(), 1);
    entries.reserve(cluster_count);
    for (std::size_t r = 0; r < line.runs.size(); ++r) {
        const layout::GlyphRun& run = line.runs[r];
        if (run.clusters.empty() && !run.glyphs.empty())
            entries.push_back({std::min(run.start, text_size), r, whole_run});
        for (std::size_t c = 0; c < run.clusters.size(); ++c)
            entries.push_back({std::min(run.clusters[c].start, text_size), r, c});
    }
    // Runs and clusters stand in visual order; the text's order is that of their offsets.
    const auto in_text_order = [](const Entry& a, const Entry& b) { return a.start < b.start; };
    if (!std::is_sorted(entries.begin(), entries.end(), in_text_order))
        std::stable_sort(entries.begin(), entries.end(), in_text_order);

    std::vector<ShownGlyphs> pieces;
    // Where the text of the last cluster visited ends; a cluster that starts there, in a run
    // drawn the same way, joins the piece before it. Beside keeping one cairo call per stretch
    // of text, that keeps a lone space inside its line: cairo drops a call whose glyphs have no
    // ink, and with it the space's text.
    std::optional<std::uint32_t> last_end;
    const char* const text = layout.text.data();
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const Entry& entry = entries[e];
        const layout::GlyphRun& run = line.runs[entry.run];
        if (entry.cluster == whole_run) {
            ShownGlyphs piece = collect_glyphs(run, line.baseline);
            piece.run = entry.run;
            if (!piece.glyphs.empty())
                pieces.push_back(std::move(piece));
            last_end.reset();
            continue;
        }
        const layout::Cluster& cluster = run.clusters[entry.cluster];
        bool continues = !pieces.empty() && last_end && *last_end == cluster.start &&
                         drawn_alike(line.runs[pieces.back().run], run);
        last_end = cluster.end;
        std::size_t first = std::min<std::size_t>(cluster.first_glyph, run.glyphs.size());
        std::size_t last = std::min<std::size_t>(first + cluster.glyph_count, run.glyphs.size());
        std::size_t shown = 0;
        for (std::size_t i = first; i < last; ++i)
            shown += is_empty_glyph(run.glyphs[i]) ? 0 : 1;
        std::uint32_t end = std::min(cluster.end, text_size);
        std::uint32_t start = std::min(cluster.start, end);
        if (shown == 0) {
            // The space a line wraps at has no glyph, yet the text has it: it goes out as a
            // cluster of no glyphs on the piece before it, so the last word of one line and
            // the first of the next stay apart. Other invisible clusters (the direction mark)
            // stay out of the copied text.
            bool is_space = end > start && layout.text.find_first_not_of(' ', start) >= end;
            if (is_space && continues) {
                pieces.back().clusters.push_back(cairo_text_cluster_t{int(end - start), 0});
                pieces.back().text.append(text + start, end - start);
            }
            continue;
        }
        // A cluster of one glyph has that glyph's own letters (ToUnicode), which every reader
        // places where the glyph is; only the ones carried as actual text need the frame.
        const std::optional<BlankGlyph>* blank =
            entry.run < blanks.size() && blanks[entry.run] ? &blanks[entry.run] : nullptr;
        const bool framed = blank && run.is_rtl() && shown >= 2;
        if (!continues) {
            pieces.emplace_back();
            pieces.back().run = entry.run;
            // Most pieces are a whole run, or the rest of one.
            pieces.back().glyphs.reserve(run.glyphs.size());
            pieces.back().clusters.reserve(run.clusters.size() - entry.cluster);
            const std::uint32_t run_end = std::min(run.end, text_size);
            if (run_end > start)
                pieces.back().text.reserve(run_end - start);
        }
        ShownGlyphs& piece = pieces.back();
        // Glyphs standing for no text still need a cluster of their own.
        piece.clusters.push_back(
            cairo_text_cluster_t{int(end - start), int(shown + (framed ? 2 : 0))});
        piece.text.append(text + start, end - start);
        if (framed)
            piece.glyphs.push_back(
                cairo_glyph_t{(*blank)->id, double(cluster.x) + cluster.width, line.baseline});
        for (std::size_t i = first; i < last; ++i)
            if (!is_empty_glyph(run.glyphs[i]))
                piece.glyphs.push_back(to_cairo_glyph(run.glyphs[i], line.baseline));
        if (framed)
            piece.glyphs.push_back(
                cairo_glyph_t{(*blank)->id, double(cluster.x) - (*blank)->advance, line.baseline});
        // The run's next clusters of one glyph each, following on in the text and in the run's
        // glyphs, as nearly all left-to-right text is, join the piece in one go: the steps
        // above give each of them exactly this, and taking them one by one was most of the
        // cost of handing a PDF its text.
        std::size_t glyph = last;
        std::uint32_t text_end = end;
        std::size_t k = e + 1;
        for (; k < entries.size(); ++k) {
            const Entry& next = entries[k];
            if (next.run != entry.run || next.cluster != entries[k - 1].cluster + 1)
                break;
            const layout::Cluster& c = run.clusters[next.cluster];
            if (c.start != *last_end || c.end < c.start || c.end > text_size ||
                c.glyph_count != 1 || c.first_glyph != glyph || glyph >= run.glyphs.size() ||
                is_empty_glyph(run.glyphs[glyph]))
                break;
            piece.clusters.push_back(cairo_text_cluster_t{int(c.end - c.start), 1});
            piece.glyphs.push_back(to_cairo_glyph(run.glyphs[glyph], line.baseline));
            ++glyph;
            last_end = text_end = c.end;
        }
        piece.text.append(text + end, text_end - end);
        e = k - 1;
    }
    return pieces;
}

namespace {

void set_paint(cairo_t* cr, const layout::Rgba& paint) {
    cairo_set_source_rgba(cr, paint.r / 255.0, paint.g / 255.0, paint.b / 255.0, paint.a / 255.0);
}

} // namespace

layout::Rgba run_paint(const layout::Rgba& colour, const RunPaintRule& rule) {
    if (rule.fixed)
        return layout::Rgba{rule.fixed->r, rule.fixed->g, rule.fixed->b, 255};
    if (rule.text_override && colour.r < 64 && colour.g < 64 && colour.b < 64)
        return layout::Rgba{rule.text_override->r, rule.text_override->g, rule.text_override->b,
                            colour.a};
    return colour;
}

void set_text_font_options(cairo_t* cr) {
    CairoFontOptionsPtr options(cairo_font_options_create());
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options.get());
}

namespace {

// Fills (and for synthetic bold also outlines) the glyphs in the run's face, size and skew.
void paint_glyphs(cairo_t* cr, const layout::GlyphRun& run, float baseline,
                  cairo_font_face_t* face, const ShownGlyphs& shown) {
    if (!face || shown.glyphs.empty())
        return;
    cairo_save(cr);
    if (run.synthesis.skew != 0) {
        // A layout point (u, v) goes to (u + t × (b − v), v): the tops lean right and the
        // baseline stays put.
        double t = run.synthesis.skew;
        cairo_matrix_t shear;
        cairo_matrix_init(&shear, 1, 0, -t, 1, t * baseline, 0);
        cairo_transform(cr, &shear);
    }
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, run.size);
    int glyph_count = int(shown.glyphs.size());
    if (!shown.clusters.empty()) {
        cairo_show_text_glyphs(cr, shown.text.data(), int(shown.text.size()),
                               shown.glyphs.data(), glyph_count, shown.clusters.data(),
                               int(shown.clusters.size()), cairo_text_cluster_flags_t(0));
    } else {
        cairo_show_glyphs(cr, shown.glyphs.data(), glyph_count);
    }
    if (run.synthesis.embolden) {
        // Filled and then outlined in the same colour: thicker strokes without a separate
        // emboldened font, which a PDF would have to embed as a Type 3 font.
        cairo_new_path(cr);
        cairo_glyph_path(cr, shown.glyphs.data(), glyph_count);
        cairo_set_line_width(cr, 0.03 * run.size);
        cairo_set_miter_limit(cr, 10);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void paint_underline(cairo_t* cr, const layout::GlyphRun& run, float baseline) {
    if (!run.underline)
        return;
    double top = double(baseline) + run.underline_position;
    double thickness = std::max(double(run.underline_thickness), 0.5);
    if (std::isfinite(top) && std::isfinite(thickness) && std::isfinite(run.x) &&
        std::isfinite(run.width)) {
        cairo_new_path(cr);
        cairo_rectangle(cr, run.x, top, run.width, thickness);
        cairo_fill(cr);
    }
}

// A surface that records text (PDF) gets each line in the order of its text, so that readers
// which follow the content, as the PDF standard has them do, read a right-to-left line's words
// first to last; the glyphs land where the layout put them either way.
bool draw_line_in_text_order(cairo_t* cr, const layout::TextLayout& layout,
                             const layout::LayoutLine& line, const RunPaintRule& rule,
                             const FaceResolver& resolve_face, BlankGlyphCache& blank_glyphs) {
    std::vector<cairo_font_face_t*> faces;
    faces.reserve(line.runs.size());
    std::vector<std::optional<BlankGlyph>> blanks(line.runs.size());
    for (std::size_t r = 0; r < line.runs.size(); ++r) {
        const layout::GlyphRun& run = line.runs[r];
        faces.push_back(run.font ? resolve_face(*run.font) : nullptr);
        if (!faces.back())
            return false;
        if (run.is_rtl())
            blanks[r] = blank_glyphs.blank(cr, faces.back(), run.size);
    }
    for (ShownGlyphs& piece : collect_line_in_text_order(layout, line, blanks)) {
        if (rule.glyph_text == GlyphText::Spaces) {
            // The same clusters of the same glyphs, so that the glyphs land exactly where
            // they do with their letters.
            for (cairo_text_cluster_t& cluster : piece.clusters)
                cluster.num_bytes = 1;
            piece.text.assign(piece.clusters.size(), ' ');
        }
        const layout::GlyphRun& run = line.runs[piece.run];
        set_paint(cr, run_paint(run.colour, rule));
        paint_glyphs(cr, run, line.baseline, faces[piece.run], piece);
    }
    if (rule.underlines == Underlines::Draw) {
        for (const layout::GlyphRun& run : line.runs) {
            if (run.glyphs.empty())
                continue;
            set_paint(cr, run_paint(run.colour, rule));
            paint_underline(cr, run, line.baseline);
        }
    }
    return true;
}

} // namespace

std::optional<BlankGlyph> BlankGlyphCache::blank(cairo_t* cr, cairo_font_face_t* face,
                                                 float size) {
    auto [found, added] = m_blanks.try_emplace({face, size});
    if (!added)
        return found->second;
    cairo_save(cr);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, " ", 1, &glyphs, &count, nullptr, nullptr,
                                         nullptr) == CAIRO_STATUS_SUCCESS &&
        count == 1 && glyphs[0].index != 0) {
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(font, glyphs, 1, &extents);
        if (extents.width == 0 && extents.height == 0 && extents.x_advance > 0 &&
            std::isfinite(extents.x_advance))
            found->second = BlankGlyph{glyphs[0].index, extents.x_advance};
    }
    cairo_glyph_free(glyphs);
    cairo_restore(cr);
    return found->second;
}

namespace {

// Whether any glyph of the run puts ink down. Urdu lines are half runs of one space (the spaces
// between Urdu words get faces and spacing of their own), and handing cairo a glyph that draws
// nothing cost nearly as much as drawing a word. A glyph's outline is the same at every size and
// transform, so whether it is empty is asked once per thread for each font and glyph; font ids
// are never reused.
bool has_ink(cairo_t* cr, const layout::GlyphRun& run, cairo_font_face_t* face) {
    struct Key {
        std::uint64_t font = 0;
        std::uint32_t glyph = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>{}(k.font * 0x9E3779B97F4A7C15ull ^ k.glyph);
        }
    };
    thread_local std::unordered_map<Key, bool, KeyHash> without_ink;
    if (!run.font || !face)
        return true;
    for (const layout::Glyph& glyph : run.glyphs) {
        // Empty glyphs are never drawn; a glyph the font lacks is drawn as its missing glyph.
        if (is_empty_glyph(glyph))
            continue;
        if (glyph.id & unknown_glyph_flag)
            return true;
        const Key key{run.font->id(), glyph.id};
        auto found = without_ink.find(key);
        if (found == without_ink.end()) {
            cairo_save(cr);
            cairo_set_font_face(cr, face);
            cairo_set_font_size(cr, run.size);
            cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
            const cairo_glyph_t one{glyph.id, 0, 0};
            cairo_text_extents_t extents{};
            cairo_scaled_font_glyph_extents(font, &one, 1, &extents);
            const bool empty = cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS &&
                               extents.width == 0 && extents.height == 0;
            cairo_restore(cr);
            found = without_ink.emplace(key, empty).first;
        }
        if (!found->second)
            return true;
    }
    return false;
}

} // namespace

void paint_glyph_run(cairo_t* cr, const layout::GlyphRun& run, float baseline,
                     cairo_font_face_t* face, const layout::Rgba& paint, Underlines underlines) {
    if (run.glyphs.empty())
        return;
    set_paint(cr, paint);
    if (has_ink(cr, run, face))
        paint_glyphs(cr, run, baseline, face, collect_glyphs(run, baseline));
    if (underlines == Underlines::Draw)
        paint_underline(cr, run, baseline);
}

bool draw_layout_lines(cairo_t* cr, const layout::TextLayout& layout, std::size_t first_line,
                       std::size_t end_line, const RunPaintRule& rule,
                       const FaceResolver& resolve_face, BlankGlyphCache* blanks) {
    set_text_font_options(cr);
    bool with_text = cairo_surface_has_show_text_glyphs(cairo_get_target(cr));
    BlankGlyphCache own_blanks;
    BlankGlyphCache& blank_glyphs = blanks ? *blanks : own_blanks;
    std::size_t end = std::min(end_line, layout.lines.size());
    for (std::size_t l = first_line; l < end; ++l) {
        const layout::LayoutLine& line = layout.lines[l];
        if (with_text) {
            if (!draw_line_in_text_order(cr, layout, line, rule, resolve_face, blank_glyphs))
                return false;
            continue;
        }
        for (const layout::GlyphRun& run : line.runs) {
            cairo_font_face_t* face = run.font ? resolve_face(*run.font) : nullptr;
            if (!face)
                return false;
            paint_glyph_run(cr, run, line.baseline, face, run_paint(run.colour, rule),
                            rule.underlines);
        }
    }
    return true;
}

void render_glyph_runs(cairo_t* cr, const layout::TextLayout& layout, std::size_t first_line,
                       std::size_t end_line, const cairo_matrix_t& transform,
                       std::optional<Rgb> text_override) {
    cairo_set_matrix(cr, &transform);
    RunPaintRule rule;
    rule.text_override = text_override;
    draw_layout_lines(cr, layout, first_line, end_line, rule,
                      [](const layout::FontFace& font) { return font.cairo_face(); });
    cairo_identity_matrix(cr);
}

} // namespace darv::render
