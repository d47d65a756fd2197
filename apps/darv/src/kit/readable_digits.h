#pragma once

// Urdu digits that read. Gulzar draws its digits far smaller than its letters (a zero is a
// dot), so in interface text every run of Urdu digits is drawn larger than the letters around
// it, and a number standing alone (a count, a badge, a scene's length) at that same size.

#include <darv/ui/ui.h>

#include <string_view>
#include <vector>

namespace darv::app {

// How much larger than the letters of their span Urdu digits are drawn.
inline constexpr float urdu_digit_scale = 1.3f;

// The size Urdu digits are drawn at for a requested interface size: the Urdu size, scaled.
float urdu_number_size(float size);
// The line height of a number in Urdu digits alone, relative to its size: a fraction's slash
// reaches about 0.6 of the size above the middle of Gulzar's line.
inline constexpr float urdu_number_line_height = 1.25f;
// The height of that line, in pixels, for a requested interface size.
float urdu_number_line(float size);

// The spans with every run of Urdu digits in a Gulzar span (a fraction or a number with its
// separators whole) split out at the digits' size.
std::vector<ui::Span> with_readable_urdu_digits(std::vector<ui::Span> spans);

// Whether a text holds Urdu digits beside Urdu letters.
bool has_urdu_digits_among_letters(std::string_view text);

} // namespace darv::app
