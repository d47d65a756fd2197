#pragma once

// The content of a multi-line text area and the one function that changes it: the area's
// gestures arrive as `AreaAction`s and the panel that owns the content applies them here. The
// text is split into lines at line feeds, carriage returns and CR LF pairs (one line ending
// each, as the text layout splits them); the cursor and the anchor are byte offsets into the
// whole text, always on grapheme boundaries.
//
// Gestures that need the laid-out text (a click, a drag, up and down, page up and down) carry
// the offset the area found for them in `AreaAction::at`; without it they fall back to moves
// that need no layout.

#include "app/state.h"
#include "panels/messages.h"
#include "text_input/text_edit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app::area {

// One line of the text: bytes [start, end) and the length of its line ending (0 on the last).
using AreaLine = TextLine;
inline std::vector<AreaLine> area_lines(std::string_view text) { return text_lines(text); }
// The line holding byte `offset` and the byte within it.
struct LineByte {
    std::size_t line = 0;
    std::size_t byte = 0;
    bool operator==(const LineByte&) const = default;
};
LineByte line_byte_of(std::string_view text, std::size_t offset);

// A stretch of one line drawn in one face: 1 for Latin, 0 for Arabic script.
struct ScriptRun {
    std::size_t start = 0;
    std::size_t end = 0;
    std::uint8_t language = 1;

    bool operator==(const ScriptRun&) const = default;
};
// The runs of one line, in order: neutral characters join the run in progress, a script
// character of the other class starts a new one. A line without letters or digits is one Latin
// run; an empty line has none.
std::vector<ScriptRun> script_runs(std::string_view line);

// The selected bytes [start, end), or none.
using ByteRange = TextRange;
std::optional<ByteRange> area_selection(const AreaContent& content);
std::string area_selected_text(const AreaContent& content);

// The text a paste puts in: line breaks and tabs stay, other control characters go.
std::string area_paste_text(std::string_view text);

// Applies one gesture through the editing model the text field shares. Scrolling is the area's
// own and changes nothing here.
void apply_area_action(AreaContent& content, const panels::AreaAction& action);

} // namespace darv::app::area
