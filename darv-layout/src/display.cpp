/*
 * Lays text out at unlimited width as a faint stamp, then uses the measured width and height of
 * that layout to scale, tilt and centre it along a page's diagonal.
 */
#include <darv/core/lang.h>
#include <darv/core/text.h>
#include <darv/layout/display.h>
#include <darv/layout/typesetter.h>

#include <cmath>
#include <limits>

namespace darv::layout {

std::optional<TextLayoutPtr> layout_plain_text(Typesetter& typesetter, std::string_view text) {
    const std::string_view trimmed = core::trim_white_space(text);
    const bool rtl = core::text_direction(trimmed) == core::Direction::Rtl;
    // Straight alpha 26 of 255: a faint stamp under the page text.
    TextLayoutPtr layout =
        typesetter.layout_styled_text(trimmed, {}, rtl, std::numeric_limits<float>::infinity(),
                                      TextAlign::Start, 72, Rgba{0, 0, 0, 26});
    if (!layout) {
        return std::nullopt;
    }
    return layout;
}

std::optional<Affine> watermark_transform(float page_width, float page_height,
                                          const TextLayout& layout) {
    // Written as a negation so a NaN width is refused too; a zero width would divide by zero in
    // the scale below.
    if (!(layout.width > 0) || layout.lines.empty()) {
        return std::nullopt;
    }
    const double w = page_width;
    const double h = page_height;
    const double lw = layout.width;
    const double lh = layout.height;
    const double diagonal = std::hypot(w, h);
    const double theta = std::atan(h / w);
    // Text shrinks to 78% of the diagonal but is never enlarged: on a 300 by 400 page the limit is
    // 390, so width 780 gives 0.5 and width 200 stays at 1.
    const double s = std::min(diagonal * 0.78 / lw, 1.0);
    const double sin_t = std::sin(theta);
    const double cos_t = std::cos(theta);
    Affine out;
    out.a = s * cos_t;
    out.b = -s * sin_t;
    out.c = s * sin_t;
    out.d = s * cos_t;
    // The offsets send the layout's midpoint (lw / 2, lh / 2), once scaled and turned, to the
    // page's midpoint.
    out.e = w / 2 - s * (lh * sin_t + lw * cos_t) / 2;
    out.f = h / 2 - s * (lh * cos_t - lw * sin_t) / 2;
    return out;
}

} // namespace darv::layout
