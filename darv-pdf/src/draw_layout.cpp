/*
 * Draws a range of a layout's lines on a cairo context, through font faces kept in a cache by font
 * id. `draw_layout` passes the cache's lookup to the glyph painter, so a face is created and
 * tested when first asked for, and reused until the cache is destroyed.
 */
#include "darv/pdf/draw_layout.h"

#include "text_layer.h"

#include <darv/render/glyph_painter.h>

namespace darv::pdf {

PdfFontCache::~PdfFontCache() {
    for (auto& [id, face] : m_faces)
        cairo_font_face_destroy(face);
}

// The cache owns the face it returns. A failure is not stored, so the same font is tried again at
// the next call.
cairo_font_face_t* PdfFontCache::face(const layout::FontFace& font) {
    if (auto found = m_faces.find(font.id()); found != m_faces.end())
        return found->second;
    cairo_font_face_t* face = font.cairo_face_in_lane(m_lane);
    if (!face)
        return nullptr;
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        return nullptr;
    }
    // A face whose file cannot be read fails only when it is first scaled; try that here, so
    // the failure is reported instead of drawing nothing.
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_t* probe = cairo_scaled_font_create(face, &identity, &identity, options);
    bool usable = cairo_scaled_font_status(probe) == CAIRO_STATUS_SUCCESS;
    cairo_scaled_font_destroy(probe);
    cairo_font_options_destroy(options);
    if (!usable) {
        cairo_font_face_destroy(face);
        return nullptr;
    }
    m_faces.emplace(font.id(), face);
    return face;
}

Result<void, PdfError> draw_layout(cairo_t* cr, const layout::TextLayout& layout,
                                   std::size_t first_line, std::size_t end_line, float x, float y,
                                   PdfFontCache& fonts, LayerPage* layer) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    render::RunPaintRule rule;
    // The matrix is read after the translation, so the layer's lines get the same offset, and the
    // same transform of the caller, as the glyphs.
    if (layer) {
        rule.glyph_text = render::GlyphText::Spaces;
        cairo_matrix_t to_page;
        cairo_get_matrix(cr, &to_page);
        add_layer_lines(*layer, layout, first_line, end_line, to_page);
    }
    bool drawn = render::draw_layout_lines(
        cr, layout, first_line, end_line, rule,
        [&fonts](const layout::FontFace& font) { return fonts.face(font); }, &fonts.blanks());
    // Restored before the result is looked at, so a failure also leaves the caller's context as it
    // was.
    cairo_restore(cr);
    if (!drawn)
        return unexpected(PdfError::font());
    return {};
}

} // namespace darv::pdf
