#pragma once

// Drawing text layouts onto PDF pages as real text: glyphs of embedded, subset fonts together
// with the text each glyph stands for, through the same glyph routine as the page rasteriser.

#include <darv/core/result.h>
#include <darv/layout/text_layout.h>
#include <darv/pdf/pdf_error.h>
#include <darv/render/glyph_painter.h>

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace darv::pdf {

// The fonts of one document: each distinct face is checked once and then embedded once by the
// writing layer, with only the glyphs used. Keyed by the face's identity (its font data and
// face index; the layouts carry no variation settings). The faces draw through the lane of
// FreeType faces given (see `FontFace::cairo_face_in_lane`): documents written at once on
// different lanes do not take turns on the faces' locks.
class PdfFontCache {
public:
    explicit PdfFontCache(unsigned lane = 0) : m_lane(lane) {}
    ~PdfFontCache();
    PdfFontCache(const PdfFontCache&) = delete;
    PdfFontCache& operator=(const PdfFontCache&) = delete;

    // The face to draw the font with, or null when it cannot be loaded.
    cairo_font_face_t* face(const layout::FontFace& font);

    std::size_t size() const { return m_faces.size(); }

    // The blank glyphs of the faces above; they live as long as the faces they name.
    render::BlankGlyphCache& blanks() { return m_blanks; }

private:
    unsigned m_lane = 0;
    std::unordered_map<std::uint64_t, cairo_font_face_t*> m_faces;
    render::BlankGlyphCache m_blanks;
};

struct LayerLine;
using LayerPage = std::vector<LayerLine>;

// Draws lines [first_line, end_line) of the layout (stopping at its last line) onto the current
// page with its origin at (x, y) points, in each run's colour and opacity. Fails with `Font` at
// the first run whose font cannot be embedded; what was drawn before stays drawn.
//
// The glyphs go out with the text they stand for. With a layer they stand for spaces instead
// and the lines go to the layer, which the document writer adds to the page as invisible text
// (see text_layer.h).
Result<void, PdfError> draw_layout(cairo_t* cr, const layout::TextLayout& layout,
                                   std::size_t first_line, std::size_t end_line, float x, float y,
                                   PdfFontCache& fonts, LayerPage* layer = nullptr);

} // namespace darv::pdf
