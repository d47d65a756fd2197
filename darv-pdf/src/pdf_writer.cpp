#include "darv/pdf/pdf_writer.h"

#include "text_layer.h"

#include <darv/layout/display.h>
#include <darv/pdf/draw_layout.h>
#include <darv/pdf/page_runs.h>
#include <darv/render/cairo_handle.h>
#include <darv/render/colours.h>
#include <darv/render/workers.h>

#include <cairo-pdf.h>

#include <cassert>
#include <cmath>
#include <optional>
#include <unordered_set>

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
                                      const layout::TextLayout& watermark, PdfFontCache& fonts,
                                      LayerPage* layer, std::size_t first_line = 0,
                                      std::size_t end_line = SIZE_MAX) {
    auto placement = layout::watermark_transform(pages.page_width, pages.page_height, watermark);
    if (!placement)
        return {};
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, placement->a, placement->b, placement->c, placement->d, placement->e,
                      placement->f);
    cairo_save(cr);
    cairo_transform(cr, &matrix);
    auto drawn = draw_layout(cr, watermark, first_line, end_line, 0, 0, fonts, layer);
    cairo_restore(cr);
    return drawn;
}

Result<void, PdfError> draw_page(cairo_t* cr, const layout::PaginatedScript& pages,
                                 std::size_t index, const PdfInput& input,
                                 const layout::TextLayout* watermark, PdfFontCache& fonts,
                                 LayerPage* layer) {
    draw_highlights(cr, input, index);
    if (watermark)
        DARV_TRY(draw_watermark(cr, pages, *watermark, fonts, layer));
    for (const layout::PlacedItem& item : pages.pages[index].items) {
        // Pagination places only layouts it made; an index past them is a broken invariant,
        // skipped rather than read out of bounds.
        assert(item.layout < pages.layouts.size());
        if (item.layout >= pages.layouts.size() || !pages.layouts[item.layout])
            continue;
        std::size_t first = std::size_t(std::min<std::uint64_t>(item.first_line, SIZE_MAX));
        std::size_t end = std::size_t(std::min<std::uint64_t>(item.end_line, SIZE_MAX));
        DARV_TRY(draw_layout(cr, *pages.layouts[item.layout], first, end, item.x, item.y, fonts,
                             layer));
    }
    return {};
}

// Runs of pages written on threads of their own must embed the same fonts, so that the joined
// document carries each font once. The writing layer numbers a font's glyphs, and chooses the
// subset each goes into, in the order they are first drawn; so every run begins with a page
// that draws, in the document's order, each line that draws some glyph first. Lines drawing
// only glyphs drawn before change nothing, and such a page leaves the layer in the state a
// writer on one thread reaches after the last page.
using GlyphKeys = std::unordered_set<std::uint64_t>;

// The blank glyph that frames a right-to-left cluster of several glyphs (see
// `draw_layout_lines`) is a glyph of the face too, counted under this number.
constexpr std::uint32_t framing_blank = 0xFFFFFFFF;

std::uint64_t glyph_key(std::uint64_t font, std::uint32_t glyph) {
    return (font << 32) ^ glyph;
}

// Whether the line draws a glyph that no line in `seen` drew; adds its glyphs to `seen`.
bool draws_new_glyph(const layout::LayoutLine& line, GlyphKeys& seen) {
    bool added = false;
    for (const layout::GlyphRun& run : line.runs) {
        if (!run.font)
            continue;
        const std::uint64_t font = run.font->id();
        for (const layout::Glyph& glyph : run.glyphs) {
            if (glyph.id == layout::glyph_empty)
                continue;
            // A missing character is drawn as the face's glyph 0.
            std::uint32_t id = (glyph.id & layout::glyph_unknown_flag) ? 0 : glyph.id;
            added |= seen.insert(glyph_key(font, id)).second;
        }
        if (!run.is_rtl())
            continue;
        for (const layout::Cluster& cluster : run.clusters) {
            std::size_t first = std::min<std::size_t>(cluster.first_glyph, run.glyphs.size());
            std::size_t last = std::min<std::size_t>(first + cluster.glyph_count, run.glyphs.size());
            std::size_t shown = 0;
            for (std::size_t g = first; g < last; ++g)
                shown += run.glyphs[g].id != layout::glyph_empty ? 1 : 0;
            if (shown >= 2) {
                added |= seen.insert(glyph_key(font, framing_blank)).second;
                break;
            }
        }
    }
    return added;
}

// A line of a page, placed as the page places it; `watermark` marks a line of the watermark.
struct PlacedLine {
    const layout::TextLayout* layout = nullptr;
    std::size_t line = 0;
    float x = 0;
    float y = 0;
    bool watermark = false;

    const layout::LayoutLine& text_line() const { return layout->lines[line]; }
};

// The lines of pages [first, end) that draw a glyph no earlier line of those pages drew, in
// drawing order. `watermark` is the watermark as drawn, null when none is drawn.
std::vector<PlacedLine> first_uses(const layout::PaginatedScript& pages, std::size_t first,
                                   std::size_t end, const layout::TextLayout* watermark) {
    GlyphKeys seen;
    std::vector<PlacedLine> uses;
    for (std::size_t i = first; i < end; ++i) {
        if (watermark)
            for (std::size_t l = 0; l < watermark->lines.size(); ++l)
                if (draws_new_glyph(watermark->lines[l], seen))
                    uses.push_back({watermark, l, 0, 0, true});
        for (const layout::PlacedItem& item : pages.pages[i].items) {
            if (item.layout >= pages.layouts.size() || !pages.layouts[item.layout])
                continue;
            const layout::TextLayout& text = *pages.layouts[item.layout];
            std::uint64_t last = std::min<std::uint64_t>(item.end_line, text.lines.size());
            for (std::uint64_t l = item.first_line; l < last; ++l)
                if (draws_new_glyph(text.lines[l], seen))
                    uses.push_back({&text, std::size_t(l), item.x, item.y, false});
        }
    }
    return uses;
}

Result<void, PdfError> draw_first_uses(cairo_t* cr, const layout::PaginatedScript& pages,
                                       const std::vector<PlacedLine>& uses, PdfFontCache& fonts,
                                       LayerPage* layer) {
    for (const PlacedLine& use : uses) {
        if (use.watermark)
            DARV_TRY(draw_watermark(cr, pages, *use.layout, fonts, layer, use.line, use.line + 1));
        else
            DARV_TRY(
                draw_layout(cr, *use.layout, use.line, use.line + 1, use.x, use.y, fonts, layer));
    }
    return {};
}

// Pages [first, end) as a PDF of their own, after a page drawing `font_order` when given, with
// the fonts of one lane of FreeType faces (see `PdfFontCache`). With `layers` (one for each of
// those pages) the glyphs stand for spaces and the pages' text goes to their layers.
Result<PdfBytes, PdfError> write_pages(const layout::PaginatedScript& pages, std::size_t first,
                                       std::size_t end, const PdfInput& input,
                                       const layout::TextLayout* watermark,
                                       const std::vector<PlacedLine>* font_order, unsigned lane,
                                       std::vector<LayerPage>* layers) {
    float w = pages.page_width, h = pages.page_height;
    PdfBytes bytes;
    render::CairoSurfacePtr surface(
        cairo_pdf_surface_create_for_stream(append_bytes, &bytes, w, h));
    if (auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
        return unexpected(layer_error(status));
    cairo_pdf_surface_restrict_to_version(surface.get(), CAIRO_PDF_VERSION_1_5);
    set_metadata(surface.get(), input);

    PdfFontCache fonts(lane);
    {
        render::CairoPtr cr(cairo_create(surface.get()));
        if (font_order) {
            // That page is dropped when the runs are joined, and its layer with it.
            LayerPage dropped;
            DARV_TRY(draw_first_uses(cr.get(), pages, *font_order, fonts, layers ? &dropped : nullptr));
            if (auto status = cairo_status(cr.get()); status != CAIRO_STATUS_SUCCESS)
                return unexpected(layer_error(status));
            cairo_show_page(cr.get());
        }
        for (std::size_t i = first; i < end; ++i) {
            cairo_pdf_surface_set_size(surface.get(), w, h);
            DARV_TRY(draw_page(cr.get(), pages, i, input, watermark, fonts,
                               layers ? &(*layers)[i - first] : nullptr));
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

// Fewer pages than this a run are not worth a thread: each run embeds every font again.
constexpr std::size_t min_pages_per_run = 8;

// Whether the document needs its text in a layer of its own (see text_layer.h): all of it or
// none, so that every glyph of the document stands for one text only.
bool document_needs_layer(const layout::PaginatedScript& pages, const layout::TextLayout* watermark) {
    if (watermark && needs_text_layer(*watermark))
        return true;
    for (const layout::TextLayoutPtr& layout : pages.layouts)
        if (layout && needs_text_layer(*layout))
            return true;
    return false;
}

Result<PdfBytes, PdfError> with_text_layer(Result<PdfBytes, PdfError> written,
                                           const std::vector<LayerPage>* layers, float height) {
    if (!written || !layers)
        return written;
    auto layered = add_text_layer(*written, *layers, height);
    // The layer reads only what the writing layer writes; anything else is this program's fault.
    assert(layered && "the text layer could not be added");
    if (!layered)
        return unexpected(PdfError::serialize("the text layer could not be added: " + layered.error()));
    return std::move(*layered);
}

} // namespace

Result<std::vector<std::uint8_t>, PdfError> write_pdf(const layout::PaginatedScript& pages,
                                                      const PdfInput& input,
                                                      const layout::TextLayout* watermark,
                                                      unsigned workers, TextLayer text_layer) {
    if (pages.pages.empty())
        return unexpected(PdfError::serialize("the script has no pages"));
    float w = pages.page_width, h = pages.page_height;
    if (!is_valid_size(w, h))
        return unexpected(PdfError::page_size(w, h));
    // A watermark that cannot be placed draws nothing, and so no glyph either.
    if (watermark && !layout::watermark_transform(w, h, *watermark))
        watermark = nullptr;

    const std::size_t page_count = pages.pages.size();
    std::optional<std::vector<LayerPage>> layers;
    if (text_layer == TextLayer::Needed && document_needs_layer(pages, watermark))
        layers.emplace(page_count);
    std::vector<LayerPage>* layer_pages = layers ? &*layers : nullptr;
    if (workers == all_processors)
        workers = render::idle_processors();
    const std::size_t runs = std::min<std::size_t>(workers, page_count / min_pages_per_run);
    // Lane 0 is the one the screen's pages are drawn through: the export keeps off it.
    if (runs <= 1)
        return with_text_layer(
            write_pages(pages, 0, page_count, input, watermark, nullptr, 1, layer_pages),
            layer_pages, h);

    std::vector<std::size_t> starts;
    for (std::size_t r = 0; r <= runs; ++r)
        starts.push_back(page_count * r / runs);
    // 1. Each run's own first uses, in parallel; 2. of those, the document's.
    std::vector<std::vector<PlacedLine>> local(runs);
    render::run_jobs(runs, unsigned(runs), [&](std::size_t r) {
        local[r] = first_uses(pages, starts[r], starts[r + 1], watermark);
    });
    GlyphKeys seen;
    std::vector<PlacedLine> font_order;
    for (const auto& uses : local)
        for (const PlacedLine& use : uses)
            if (draws_new_glyph(use.text_line(), seen))
                font_order.push_back(use);
    // 3. The runs, in parallel, each after the same page of first uses and each in a lane of
    // its own: on shared faces they took turns for nearly every glyph.
    std::vector<std::optional<Result<PdfBytes, PdfError>>> written(runs);
    std::vector<std::vector<LayerPage>> run_layers(runs);
    render::run_jobs(runs, unsigned(runs), [&](std::size_t r) {
        if (layers)
            run_layers[r].resize(starts[r + 1] - starts[r]);
        written[r] = write_pages(pages, starts[r], starts[r + 1], input, watermark, &font_order,
                                 unsigned(r + 1), layers ? &run_layers[r] : nullptr);
    });
    if (layers)
        for (std::size_t r = 0; r < runs; ++r)
            std::move(run_layers[r].begin(), run_layers[r].end(),
                      layers->begin() + std::ptrdiff_t(starts[r]));
    std::vector<PdfBytes> parts;
    for (auto& run : written) {
        if (!*run)
            return unexpected(run->error());
        parts.push_back(std::move(**run));
    }
    auto joined = join_page_runs(parts);
    if (joined)
        return with_text_layer(std::move(*joined), layer_pages, h);
    // The join reads only what the writing layer writes; should the layer ever write something
    // else, the document is still written, in one piece.
    assert(!"the runs of pages could not be joined");
    if (layers)
        layers->assign(page_count, {});
    return with_text_layer(
        write_pages(pages, 0, page_count, input, watermark, nullptr, 1, layer_pages), layer_pages,
        h);
}

} // namespace darv::pdf
