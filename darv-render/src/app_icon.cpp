/*
 * Draws the icon in two layers, a filled rounded square and then the name, scaled and centred over
 * it. render_app_icon wraps a zeroed pixel buffer in a cairo surface, has draw_app_icon paint it,
 * and converts the result to RGBA in place. The drawing uses the context's user units, so it suits
 * other surfaces too.
 */
#include "darv/render/app_icon.h"

#include <darv/layout/display.h>
#include <darv/render/cairo_handle.h>
#include <darv/render/glyph_painter.h>
#include <darv/render/pixels.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace darv::render {
namespace {

constexpr Rgb icon_square{19, 24, 35};
constexpr Rgb icon_lettering{242, 169, 0};

// The corners run clockwise from the top right, y pointing down; cairo_arc joins each to the one
// before with a straight line, which makes the sides. Clearing the path first keeps out a line
// from the caller's current point.
void rounded_square(cairo_t* cr, double a, double b, double r) {
    constexpr double quarter = std::numbers::pi / 2;
    cairo_new_path(cr);
    cairo_arc(cr, b - r, a + r, r, -quarter, 0);
    cairo_arc(cr, b - r, b - r, r, 0, quarter);
    cairo_arc(cr, a + r, b - r, r, quarter, 2 * quarter);
    cairo_arc(cr, a + r, a + r, r, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

} // namespace

void draw_app_icon(cairo_t* cr, layout::Typesetter& typesetter, double side) {
    std::optional<layout::TextLayoutPtr> name = layout::layout_plain_text(typesetter, "دارف");

    // The square: every length a fraction of the side (6.25 and 11.5625 pixels at 64).
    cairo_save(cr);
    double u = side / 1024;
    double m = 100 * u;
    double a = std::min(m, side - m);
    double b = std::max(side - m, m);
    double r = std::min((b - a) / 2, 185 * u);
    cairo_set_tolerance(cr, 0.1);
    rounded_square(cr, a, b, r);
    cairo_set_source_rgb(cr, icon_square.r / 255.0, icon_square.g / 255.0,
                         icon_square.b / 255.0);
    cairo_fill(cr);

    // The name, 66 % of the square's side wide, centred and 20 × u below the middle.
    if (name && *name && (*name)->width > 0) {
        const layout::TextLayout& text = **name;
        double w = text.width, h = text.height;
        double k = (side - 2 * m) * 0.66 / w;
        cairo_matrix_t transform;
        // Maps the layout's centre to the target point: at side 64 the name is 0.66 × 51.5 = 33.99
        // units wide, centred at (32, 33.25).
        cairo_matrix_init(&transform, k, 0, 0, k, side / 2 - k * w / 2,
                          side / 2 + 20 * u - k * h / 2);
        cairo_transform(cr, &transform);
        RunPaintRule rule;
        rule.fixed = icon_lettering;
        rule.underlines = Underlines::Skip;
        draw_layout_lines(cr, text, 0, text.lines.size(), rule,
                          [](const layout::FontFace& font) { return font.cairo_face(); });
    }
    cairo_restore(cr);
}

BandImage render_app_icon(layout::Typesetter& typesetter, std::uint16_t size) {
    BandImage image;
    std::uint32_t n = std::max<std::uint16_t>(size, 1);
    image.width = n;
    image.height = n;
    image.rgba.assign(std::size_t(n) * n * 4, 0);

    // The surface borrows the image's bytes, so the vector must not be resized while cairo draws.
    CairoSurfacePtr surface(cairo_image_surface_create_for_data(
        image.rgba.data(), CAIRO_FORMAT_ARGB32, int(n), int(n), int(n) * 4));
    CairoPtr cr(cairo_create(surface.get()));
    draw_app_icon(cr.get(), typesetter, double(n));

    cr.reset();
    cairo_surface_flush(surface.get());
    // Must follow the flush, which finishes pending drawing; cairo must not draw into the bytes
    // after this.
    argb32_to_rgba(image.rgba.data(), std::size_t(n) * n);
    return image;
}

} // namespace darv::render
