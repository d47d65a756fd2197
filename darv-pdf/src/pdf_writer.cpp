#include "darv/pdf/pdf_writer.h"

#include <darv/layout/display.h>
#include <darv/pdf/draw_layout.h>
#include <darv/render/cairo_handle.h>
#include <darv/render/colours.h>

#include <cairo-pdf.h>

#include <cassert>
#include <cmath>

namespace darv::pdf {
namespace {

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

bool is_valid_size(float w, float h) {
    return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

bool is_drawable(const layout::Highlight& h) {
    return std::isfinite(h.x0) && std::isfinite(h.y0) && std::isfinite(h.x1) &&
           std::isfinite(h.y1) && h.x1 >= h.x0 && h.y1 >= h.y0;
}

PdfError layer_error(cairo_status_t status) {
    return PdfError::serialize(cairo_status_to_string(status));
}

void set_metadata(cairo_surface_t* surface, const PdfInput& input) {
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Darv");
    if (input.title && !input.title->empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, input.title->c_str());
    if (input.author && !input.author->empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, input.author->c_str());
}

void draw_highlights(cairo_t* cr, const PdfInput& input, std::size_t page) {
    constexpr render::Rgb shade = render::highlight_colour;
    cairo_set_source_rgb(cr, shade.r / 255.0, shade.g / 255.0, shade.b / 255.0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (const auto& h : input.highlights) {
        if (h.page != page || !is_drawable(h))
            continue;
        cairo_rectangle(cr, h.x0, h.y0, double(h.x1) - h.x0, double(h.y1) - h.y0);
        cairo_fill(cr);
    }
}

Result<void, PdfError> draw_watermark(cairo_t* cr, const layout::PaginatedScript& pages,
                                      const layout::TextLayout& watermark, PdfFontCache& fonts) {
    auto placement = layout::watermark_transform(pages.page_width, pages.page_height, watermark);
    if (!placement)
        return {};
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, placement->a, placement->b, placement->c, placement->d, placement->e,
                      placement->f);
    cairo_save(cr);
    cairo_transform(cr, &matrix);
    auto drawn = draw_layout(cr, watermark, 0, watermark.lines.size(), 0, 0, fonts);
    cairo_restore(cr);
    return drawn;
}

Result<void, PdfError> draw_page(cairo_t* cr, const layout::PaginatedScript& pages,
                                 std::size_t index, const PdfInput& input,
                                 const layout::TextLayout* watermark, PdfFontCache& fonts) {
    draw_highlights(cr, input, index);
    if (watermark)
        DARV_TRY(draw_watermark(cr, pages, *watermark, fonts));
    for (const layout::PlacedItem& item : pages.pages[index].items) {
        // Pagination places only layouts it made; an index past them is a broken invariant,
        // skipped rather than read out of bounds.
        assert(item.layout < pages.layouts.size());
        if (item.layout >= pages.layouts.size() || !pages.layouts[item.layout])
            continue;
        std::size_t first = std::size_t(std::min<std::uint64_t>(item.first_line, SIZE_MAX));
        std::size_t end = std::size_t(std::min<std::uint64_t>(item.end_line, SIZE_MAX));
        DARV_TRY(draw_layout(cr, *pages.layouts[item.layout], first, end, item.x, item.y, fonts));
    }
    return {};
}

} // namespace

Result<std::vector<std::uint8_t>, PdfError> write_pdf(const layout::PaginatedScript& pages,
                                                      const PdfInput& input,
                                                      const layout::TextLayout* watermark) {
    if (pages.pages.empty())
        return unexpected(PdfError::serialize("the script has no pages"));
    float w = pages.page_width, h = pages.page_height;
    if (!is_valid_size(w, h))
        return unexpected(PdfError::page_size(w, h));

    std::vector<std::uint8_t> bytes;
    render::CairoSurfacePtr surface(
        cairo_pdf_surface_create_for_stream(append_bytes, &bytes, w, h));
    if (auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
        return unexpected(layer_error(status));
    cairo_pdf_surface_restrict_to_version(surface.get(), CAIRO_PDF_VERSION_1_5);
    set_metadata(surface.get(), input);

    PdfFontCache fonts;
    {
        render::CairoPtr cr(cairo_create(surface.get()));
        for (std::size_t i = 0; i < pages.pages.size(); ++i) {
            cairo_pdf_surface_set_size(surface.get(), w, h);
            DARV_TRY(draw_page(cr.get(), pages, i, input, watermark, fonts));
            if (auto status = cairo_status(cr.get()); status != CAIRO_STATUS_SUCCESS)
                return unexpected(layer_error(status));
            cairo_show_page(cr.get());
        }
    }
    cairo_surface_finish(surface.get());
    if (auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
        return unexpected(layer_error(status));
    return bytes;
}

} // namespace darv::pdf
