#pragma once

// The caret's moves over a text being edited, shared by the text field, the text area and the
// messages that carry an area's gestures to its owner.

#include <cstdint>

namespace darv::app {

enum class TextMotion : std::uint8_t {
    Left, Right, Up, Down, WordLeft, WordRight, LineStart, LineEnd, PageUp, PageDown,
    DocumentStart, DocumentEnd,
};

} // namespace darv::app
