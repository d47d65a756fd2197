#include "darv/render/glyph_painter.h"

#include "shown_glyphs.h"

#include <darv/render/cairo_handle.h>

#include <algorithm>
#include <cmath>
#include <string>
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

ShownGlyphs collect_glyphs(const layout::TextLayout& layout, const layout::GlyphRun& run,
                           float baseline, bool with_text) {
    ShownGlyphs shown;
    shown.glyphs.reserve(run.glyphs.size());
    if (!with_text || run.clusters.empty()) {
        for (const auto& glyph : run.glyphs)
            if (!is_empty_glyph(glyph))
                shown.glyphs.push_back(to_cairo_glyph(glyph, baseline));
        return shown;
    }
    shown.backward = run.is_rtl();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    for (const auto& cluster : run.clusters) {
        std::size_t first = std::min<std::size_t>(cluster.first_glyph, run.glyphs.size());
        std::size_t last = std::min<std::size_t>(first + cluster.glyph_count, run.glyphs.size());
        int kept = 0;
        for (std::size_t i = first; i < last; ++i) {
            if (is_empty_glyph(run.glyphs[i]))
                continue;
            shown.glyphs.push_back(to_cairo_glyph(run.glyphs[i], baseline));
            ++kept;
        }
        std::uint32_t end = std::min<std::uint32_t>(cluster.end, layout.text.size());
        std::uint32_t start = std::min(cluster.start, end);
        if (kept == 0)
            continue; // an invisible cluster's text stays out of the copied text
        if (start == end) {
            // Glyphs standing for no text still need a cluster of their own.
            shown.clusters.push_back(cairo_text_cluster_t{0, kept});
            ranges.emplace_back(start, end);
            continue;
        }
        shown.clusters.push_back(cairo_text_cluster_t{int(end - start), kept});
        ranges.emplace_back(start, end);
    }
    auto append = [&](const std::pair<std::uint32_t, std::uint32_t>& range) {
        shown.text.append(layout.text, range.first, range.second - range.first);
    };
    if (shown.backward) {
        std::reverse(shown.clusters.begin(), shown.clusters.end());
        std::reverse(ranges.begin(), ranges.end());
    }
    std::for_each(ranges.begin(), ranges.end(), append);
    return shown;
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

void paint_glyph_run(cairo_t* cr, const layout::TextLayout& layout, const layout::GlyphRun& run,
                     float baseline, cairo_font_face_t* face, const layout::Rgba& paint,
                     Underlines underlines) {
    if (run.glyphs.empty())
        return;
    cairo_surface_t* target = cairo_get_target(cr);
    bool with_text = cairo_surface_has_show_text_glyphs(target);
    ShownGlyphs shown = collect_glyphs(layout, run, baseline, with_text);

    set_paint(cr, paint);
    if (face && !shown.glyphs.empty()) {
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
        if (with_text && !shown.clusters.empty()) {
            cairo_show_text_glyphs(
                cr, shown.text.data(), int(shown.text.size()), shown.glyphs.data(), glyph_count,
                shown.clusters.data(), int(shown.clusters.size()),
                shown.backward ? CAIRO_TEXT_CLUSTER_FLAG_BACKWARD : cairo_text_cluster_flags_t(0));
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

    if (underlines == Underlines::Draw && run.underline) {
        double top = double(baseline) + run.underline_position;
        double thickness = std::max(double(run.underline_thickness), 0.5);
        if (std::isfinite(top) && std::isfinite(thickness) && std::isfinite(run.x) &&
            std::isfinite(run.width)) {
            cairo_new_path(cr);
            cairo_rectangle(cr, run.x, top, run.width, thickness);
            cairo_fill(cr);
        }
    }
}

bool draw_layout_lines(cairo_t* cr, const layout::TextLayout& layout, std::size_t first_line,
                       std::size_t end_line, const RunPaintRule& rule,
                       const FaceResolver& resolve_face) {
    set_text_font_options(cr);
    std::size_t end = std::min(end_line, layout.lines.size());
    for (std::size_t l = first_line; l < end; ++l) {
        const layout::LayoutLine& line = layout.lines[l];
        for (const layout::GlyphRun& run : line.runs) {
            cairo_font_face_t* face = run.font ? resolve_face(*run.font) : nullptr;
            if (!face)
                return false;
            paint_glyph_run(cr, layout, run, line.baseline, face, run_paint(run.colour, rule),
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
