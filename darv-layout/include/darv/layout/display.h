#pragma once

// Texts laid out outside pagination: a watermark across a page and the icon's name.

#include <darv/layout/text_layout.h>

#include <optional>
#include <string_view>

namespace darv::layout {

class Typesetter;

// Maps a layout point (u, v) to the page point (a·u + c·v + e, b·u + d·v + f).
struct Affine {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double e = 0;
    double f = 0;

    bool operator==(const Affine&) const = default;
};

// The trimmed text as one unbroken line at 72 points, brush black at alpha 26, not cached.
// None only when the engine gives no layout.
std::optional<TextLayoutPtr> layout_plain_text(Typesetter& typesetter, std::string_view text);

// Places a layout along the page diagonal, centred, at most 0.78 of the diagonal wide. None for a
// layout without width or lines.
std::optional<Affine> watermark_transform(float page_width, float page_height,
                                          const TextLayout& layout);

} // namespace darv::layout
