/*
 * Draws a laid-out page, or some of its rows, with cairo and hands the result back as RGBA pixels.
 * The entry points work out the image size in pixels and size the buffers first, then split the
 * work into stripes or bands that each go through render_rows. Every such piece draws straight
 * into its own part of the output and takes its position from page-image rows, so pieces can run
 * in any order on the calling thread or the renderer's pool. Line selection by row_reach and
 * lines_near is shared with the in-place redraw, which relies on it to know what a drawn band
 * contains.
 */
#include "darv/render/page_renderer.h"

#include "page_rows.h"

#include <darv/layout/display.h>
#include <darv/render/cairo_handle.h>
#include <darv/render/glyph_painter.h>
#include <darv/render/pixels.h>
#include <darv/render/workers.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <thread>

namespace darv::render {
namespace {

// A stripe smaller than this costs more in set-up than its thread saves.
constexpr std::uint32_t min_stripe_rows = 128;

// ceil(points × scale), ignoring the last thousandth of a pixel: the scale arrives as a float, and
// 612 × float(8/3) is 1632.00007, which must still give 1632 pixels, not 1633.
std::uint32_t pixel_extent(float points, float scale) {
    double extent = std::ceil(double(points) * double(scale) - 1e-3);
    // Written as a negation so that NaN, for which every comparison is false, also ends here. The
    // result is at least 1, so no image has an empty side.
    if (!(extent >= 1))
        return 1;
    // The clamp comes before the cast, since converting a double beyond the range of uint32_t is
    // undefined.
    return std::uint32_t(std::min<double>(extent, max_canvas_side));
}

cairo_matrix_t to_cairo(const layout::Affine& m) {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.e, m.f);
    return matrix;
}

} // namespace

// Goes from pixels back to points, then widens by the margin on both sides. At scale 2, rows 100
// to 164 are points 50 to 82, so the reach is 22 to 110.
RowReach row_reach(double scale, std::uint32_t origin, std::uint32_t rows) {
    return {double(origin) / scale - ink_margin, double(origin + rows) / scale + ink_margin};
}

// Trims the item's line range from both ends and stops at the first line that comes near, so it
// needs tops and bottoms that do not decrease down the layout. A line that just touches the reach
// is kept.
std::pair<std::size_t, std::size_t> lines_near(const layout::PlacedItem& item,
                                               const layout::TextLayout& text, RowReach reach) {
    // Lines lie top to bottom: the run of them that comes near the rows.
    std::size_t first = std::size_t(std::min<std::uint64_t>(item.first_line, SIZE_MAX));
    // Only the end is limited to the layout's line count. A first_line beyond it comes back
    // greater than the end, so callers must treat first >= end as empty.
    std::size_t end = std::size_t(std::min<std::uint64_t>(
        std::min<std::uint64_t>(item.end_line, SIZE_MAX), text.lines.size()));
    while (first < end && double(text.lines[first].bottom) + item.y < reach.low)
        ++first;
    while (end > first && double(text.lines[end - 1].top) + item.y > reach.high)
        --end;
    return {first, end};
}

// Paints back to front: background, highlights, watermark, then text. `out` must hold width × rows
// × 4 bytes. A page index past the last page still gets its background and watermark, but no
// items.
void render_rows_argb32(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                        std::size_t page, double scale, std::uint32_t width, std::uint32_t origin,
                        std::uint32_t rows, std::uint8_t* out) {
    int stride = int(width) * 4;
    // The surface wraps `out` without copying. Four bytes per pixel already meet cairo's stride
    // alignment, so rows follow each other without padding and a stripe can start at any row of a
    // larger image.
    CairoSurfacePtr surface(cairo_image_surface_create_for_data(out, CAIRO_FORMAT_ARGB32,
                                                                int(width), int(rows), stride));
    CairoPtr cr(cairo_create(surface.get()));

    // 1. Background.
    const auto& colours = renderer.page_colours();
    Rgb background = colours ? colours->background : white_page;
    cairo_set_source_rgb(cr.get(), background.r / 255.0, background.g / 255.0,
                         background.b / 255.0);
    cairo_paint(cr.get());

    // 2. Highlights, under the text.
    Rgb shade = colours && is_dark(colours->background) ? dark_highlight_colour : highlight_colour;
    cairo_set_source_rgb(cr.get(), shade.r / 255.0, shade.g / 255.0, shade.b / 255.0);
    // Shifts page-image rows so that row `origin` becomes row 0 of the buffer: with origin 128,
    // row 130 is drawn at row 2.
    cairo_translate(cr.get(), 0, -double(origin));
    for (const auto& h : renderer.highlights()) {
        if (h.page != page)
            continue;
        double x0 = h.x0 * scale, y0 = h.y0 * scale, x1 = h.x1 * scale, y1 = h.y1 * scale;
        // A rectangle with a coordinate that is not a number would put the canvas into an
        // error state and lose the rest of the page.
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
            continue;
        cairo_rectangle(cr.get(), x0, y0, x1 - x0, y1 - y0);
        cairo_fill(cr.get());
    }
    // The transforms built below carry the band offset themselves, so the highlights' translation
    // is dropped here.
    cairo_identity_matrix(cr.get());

    cairo_matrix_t page_to_pixels;
    cairo_matrix_init_translate(&page_to_pixels, 0, -double(origin));
    // cairo applies the newest operation first, so points are scaled before the offset is taken
    // off. At scale 2 and origin 128, y = 100 becomes 200 - 128 = 72. The other order would scale
    // the offset too.
    cairo_matrix_scale(&page_to_pixels, scale, scale);

    // 3. Watermark: its placement on the page, then the page's scale and band offset.
    if (const auto& watermark = renderer.watermark(); watermark && watermark->layout) {
        const layout::TextLayout& text = *watermark->layout;
        if (auto placement =
                layout::watermark_transform(pages.page_width, pages.page_height, text)) {
            cairo_matrix_t place = to_cairo(*placement);
            cairo_matrix_t transform;
            // The first operand acts first: placement in page points, then conversion to pixels.
            cairo_matrix_multiply(&transform, &place, &page_to_pixels);
            render_glyph_runs(cr.get(), text, 0, text.lines.size(), transform, std::nullopt);
        }
    }

    // 4. Placed items.
    if (page < pages.pages.size()) {
        std::optional<Rgb> text_override;
        if (colours)
            text_override = colours->text;
        const RowReach reach = row_reach(scale, origin, rows);
        for (const layout::PlacedItem& item : pages.pages[page].items) {
            // Pagination places only layouts it made; an index past them is a broken
            // invariant, skipped rather than read out of bounds.
            assert(item.layout < pages.layouts.size());
            if (item.layout >= pages.layouts.size() || !pages.layouts[item.layout])
                continue;
            const layout::TextLayout& text = *pages.layouts[item.layout];
            const auto [first, end] = lines_near(item, text, reach);
            if (first >= end)
                continue;
            // A fresh copy for each item keeps translations from adding up. The item's position is
            // in points, and the scale already in the matrix turns it into pixels.
            cairo_matrix_t transform = page_to_pixels;
            cairo_matrix_translate(&transform, item.x, item.y);
            render_glyph_runs(cr.get(), text, first, end, transform, text_override);
        }
    }

    // Drawing ends before the flush, which makes cairo complete any pending work on `out`, as
    // callers read those bytes directly afterwards.
    cr.reset();
    cairo_surface_flush(surface.get());
}

// Converts in place, so `out` holds RGBA only after this returns. The pixel count is multiplied as
// size_t to avoid 32-bit overflow.
void render_rows(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                 std::size_t page, double scale, std::uint32_t width, std::uint32_t origin,
                 std::uint32_t rows, std::uint8_t* out) {
    render_rows_argb32(renderer, pages, page, scale, width, origin, rows, out);
    argb32_to_rgba(out, std::size_t(width) * rows);
}

PageRenderer::PageRenderer()
    : m_worker_threads(worker_count(std::thread::hardware_concurrency())) {}

// With 0 workers, all drawing stays on the calling thread and no pool is made.
PageRenderer::PageRenderer(std::uint16_t worker_threads) : m_worker_threads(worker_threads) {}

// Creates the pool on first use and keeps it for later renders, replacing it only when the wanted
// thread count differs. Four workers give a pool of three threads.
WorkerPool& PageRenderer::pool() const {
    // The calling thread takes part in every run, so the pool holds one thread fewer.
    const unsigned threads = m_worker_threads > 0 ? m_worker_threads - 1u : 0u;
    if (!m_pool || m_pool->threads() != threads)
        m_pool = std::make_shared<WorkerPool>(threads);
    return *m_pool;
}

std::uint32_t page_pixel_width(const layout::PaginatedScript& pages, float scale) {
    return pixel_extent(pages.page_width, scale);
}

// Width and height share one rounding rule, and the in-place redraw compares a raster's size with
// these results before touching it. A height of 792 points at float(8/3) gives 2112.
std::uint32_t page_pixel_height(const layout::PaginatedScript& pages, float scale) {
    return pixel_extent(pages.page_height, scale);
}

// Draws rows [top, bottom) into `image`, reusing its buffer where it is large enough. An empty or
// reversed range still gives one row, drawn at `top`.
void render_page_band_into(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                           std::size_t page, float scale, std::uint32_t top, std::uint32_t bottom,
                           BandImage& image) {
    image.width = page_pixel_width(pages, scale);
    image.height = bottom > top ? std::min(bottom - top, max_canvas_side) : 1;
    // Every pixel is painted (the background is opaque), so old contents need no clearing.
    resize_pixels(image.rgba, std::size_t(image.width) * image.height * 4);

    std::uint32_t stripes = 1;
    if (renderer.worker_threads() > 0 && image.height >= min_rows_for_workers)
        stripes =
            std::clamp<std::uint32_t>(image.height / min_stripe_rows, 1, renderer.worker_threads());
    // Rounded up so that the stripes cover every row: 1001 rows in 4 stripes make three of 251 and
    // one of 248.
    std::uint32_t rows_per_stripe = (image.height + stripes - 1) / stripes;
    auto stripe = [&](std::size_t s) {
        std::uint32_t first = std::uint32_t(s) * rows_per_stripe;
        // Rounding up can use up the rows before the last stripe: 25601 rows in 200 stripes take
        // 129 each, and stripe 199 would start at 25671.
        if (first >= image.height)
            return;
        std::uint32_t rows = std::min(rows_per_stripe, image.height - first);
        std::uint8_t* out = image.rgba.data() + std::size_t(first) * image.width * 4;
        // Stripes write disjoint rows of a buffer sized beforehand, so they need no locking.
        // Adding `top` keeps each one at its true place on the page.
        render_rows(renderer, pages, page, scale, image.width, top + first, rows, out);
    };
    if (stripes == 1)
        stripe(0);
    else
        renderer.pool().run(stripes, stripe);
}

BandImage render_page_band(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                           std::size_t page, float scale, std::uint32_t top, std::uint32_t bottom) {
    BandImage image;
    render_page_band_into(renderer, pages, page, scale, top, bottom, image);
    return image;
}

BandImage render_page(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                      std::size_t page, float scale) {
    return render_page_band(renderer, pages, page, scale, 0, page_pixel_height(pages, scale));
}

// Here the unit of parallel work is a whole band, however tall, and images come back in the order
// of `bands`. All buffers are sized before any drawing starts, so no task reallocates what another
// is writing.
std::vector<BandImage> render_page_bands(const PageRenderer& renderer,
                                         const layout::PaginatedScript& pages, std::size_t page,
                                         float scale, std::span<const core::RowBand> bands) {
    std::vector<BandImage> images(bands.size());
    std::uint32_t width = page_pixel_width(pages, scale);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const core::RowBand& band = bands[i];
        images[i].width = width;
        images[i].height =
            band.bottom > band.top ? std::min(band.bottom - band.top, max_canvas_side) : 1;
        images[i].rgba.assign(std::size_t(width) * images[i].height * 4, 0);
    }
    auto band = [&](std::size_t i) {
        render_rows(renderer, pages, page, scale, width, bands[i].top, images[i].height,
                    images[i].rgba.data());
    };
    if (renderer.worker_threads() == 0)
        for (std::size_t i = 0; i < bands.size(); ++i)
            band(i);
    else
        renderer.pool().run(bands.size(), band);
    return images;
}

void render_page_bands_into(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                            std::size_t page, float scale, std::span<const core::RowBand> bands,
                            std::vector<BandImage>& out) {
    // The vector only grows, so buffers survive for later calls. Entries past bands.size() keep
    // their old contents and do not belong to this result.
    if (out.size() < bands.size())
        out.resize(bands.size());
    std::uint32_t width = page_pixel_width(pages, scale);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const core::RowBand& band = bands[i];
        out[i].width = width;
        out[i].height =
            band.bottom > band.top ? std::min(band.bottom - band.top, max_canvas_side) : 1;
        // Bytes left from an earlier render need no clearing, because the opaque background covers
        // every pixel.
        out[i].rgba.resize(std::size_t(width) * out[i].height * 4);
    }
    auto band = [&](std::size_t i) {
        render_rows(renderer, pages, page, scale, width, bands[i].top, out[i].height,
                    out[i].rgba.data());
    };
    // A single band gains nothing from the pool, so it is drawn directly.
    if (renderer.worker_threads() == 0 || bands.size() == 1)
        for (std::size_t i = 0; i < bands.size(); ++i)
            band(i);
    else
        renderer.pool().run(bands.size(), band);
}

} // namespace darv::render
