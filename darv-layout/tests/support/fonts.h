#pragma once

// A typesetter over the shipped fonts, shared by the tests (building one takes a few ms).

#include <darv/layout/typesetter.h>

namespace darv::layout::testing {

FontContext shipped_fonts();
Typesetter make_typesetter();

} // namespace darv::layout::testing
