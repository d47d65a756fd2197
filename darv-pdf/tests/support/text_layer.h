#pragma once

// A reader of a PDF's own text layer, as the PDF standard defines it, for tests: for each page
// the text of its content stream in content order, where a marked-content span with an actual
// text stands for all the glyphs inside it and every other glyph for its font's ToUnicode
// mapping. It reads what this program's writing layer produces (uncompressed cross-reference,
// Flate-compressed content streams, one- or two-byte character codes), not every PDF.

#include <cstdint>
#include <string>
#include <vector>

namespace darv::pdf::testing {

struct TextLayerPage {
    std::string text;     // UTF-8, in content order, nothing added between text pieces
    int replacements = 0; // glyphs read as U+FFFD or with no mapping at all, outside any span
};

// Empty when the bytes hold no page tree this reader understands.
std::vector<TextLayerPage> read_text_layer(const std::vector<std::uint8_t>& pdf);

// `text` with every run of white space made one space and none at either end.
std::string collapse_spaces(const std::string& text);

} // namespace darv::pdf::testing
