#pragma once

// Urdu digits that read beside Urdu letters. Gulzar draws its digits far smaller than its
// letters (a zero is a dot), so in interface text that sets them side by side every run of Urdu
// digits is drawn larger than the letters around it.

#include <darv/ui/ui.h>

#include <string_view>
#include <vector>

namespace darv::app {

// How much larger than the letters of their span Urdu digits are drawn.
inline constexpr float urdu_digit_scale = 1.3f;

// The spans with every run of Urdu digits in a Gulzar span (a fraction or a number with its
// separators whole) split out at the digits' size.
std::vector<ui::Span> with_readable_urdu_digits(std::vector<ui::Span> spans);

// Whether a text holds Urdu digits beside Urdu letters.
bool has_urdu_digits_among_letters(std::string_view text);

} // namespace darv::app
