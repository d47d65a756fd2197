#pragma once

// Comparing two layouts as their readers see them.

#include <darv/layout/text_layout.h>

namespace darv::layout::testing {

// Expects every line, glyph run, glyph, cluster and boundary of the two to be equal (ids
// aside).
void expect_same_layout(const TextLayout& a, const TextLayout& b);

} // namespace darv::layout::testing
