#pragma once

// The invisible text layer of a document that holds right-to-left text.
//
// Readers of PDF make their text out of the glyphs drawn and where they stand: poppler (Evince,
// Okular) orders them by position and reads actual text, pdf.js (the browsers' viewer) takes
// them in content order through the fonts' ToUnicode tables alone. Neither can read Nastaliq:
// its letters are drawn as several partial glyphs on a cascade, which ToUnicode cannot name and
// which poppler places on lines of their own. So in such a document every glyph drawn stands for
// a space, which both readers skip, and each page carries its text once more as invisible text
// (rendering mode 3, as searchable scanned pages carry theirs) in a font of blank glyphs, one
// glyph for each character: each line left to right as it stands on the page, every character
// over the stretch of the line its cluster takes, so that a reader orders it as it orders any
// line of right-to-left text and gives the line as typed.

#include <darv/core/result.h>
#include <darv/layout/text_layout.h>

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace darv::pdf {

// One character of the layer with the stretch of its line its cluster gives it, in layout
// points.
struct LayerChar {
    char32_t code = 0;
    float x0 = 0;
    float x1 = 0;
    bool in_rtl_run = false; // it stands in a right-to-left run of the line
    // As the layer draws it: after a gap of this width, or as a piece of its own.
    float gap_before = 0;
    bool new_piece = false;
};

// One line of a layout as the layer carries it.
struct LayerLine {
    cairo_matrix_t to_page{}; // layout points to the page: points from its top-left, y downward
    float baseline = 0;       // layout points
    float size = 0;           // the line's largest font size, points
    bool rtl = false;         // the paragraph runs right to left
    std::vector<LayerChar> chars; // left to right
};

using LayerPage = std::vector<LayerLine>;

// Whether a document showing this layout needs the layer: it holds right-to-left text or
// letters of the Arabic script.
bool needs_text_layer(const layout::TextLayout& layout);

// Adds lines [first_line, end_line) of the layout (stopping at its last line), drawn through
// `to_page`, to the page's layer. Lines without characters add nothing.
void add_layer_lines(LayerPage& page, const layout::TextLayout& layout, std::size_t first_line,
                     std::size_t end_line, const cairo_matrix_t& to_page);

// The document with each page's layer added (`pages` holds one entry for each page of the
// document, in order), as an update appended to the file: what the writing layer wrote stays
// byte for byte. Fails when the document is not one this program's writing layer wrote.
Result<std::vector<std::uint8_t>, std::string> add_text_layer(const std::vector<std::uint8_t>& pdf,
                                                              const std::vector<LayerPage>& pages,
                                                              float page_height);

} // namespace darv::pdf
