#pragma once

// PageRenderer: the CPU rasteriser of laid-out pages. It draws one page of a `PaginatedScript`,
// or a band of rows of it, at a scale in pixels per point: the page background, the highlight
// rectangles of that page, an optional watermark, then every placed item's lines. It never
// changes the layout. A band is drawn exactly as the same rows of the whole page, so bands can
// be redrawn alone and on several threads.

#include <darv/core/page_raster.h>
#include <darv/layout/locate.h>
#include <darv/layout/pagination.h>
#include <darv/layout/text_layout.h>
#include <darv/render/band_image.h>
#include <darv/render/colours.h>
#include <darv/render/workers.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace darv::render {

// A watermark text and its layout (made by `layout_plain_text`).
struct Watermark {
    std::string text;
    layout::TextLayoutPtr layout;
};

// The largest canvas side in pixels.
inline constexpr std::uint32_t max_canvas_side = 65535;

class PageRenderer {
public:
    // Uses min(available parallelism − 1, 4) worker threads, 0 when it cannot be read.
    PageRenderer();
    explicit PageRenderer(std::uint16_t worker_threads);

    std::uint16_t worker_threads() const { return m_worker_threads; }
    void set_worker_threads(std::uint16_t threads) {
        m_worker_threads = threads;
        m_pool.reset();
    }
    // The renderer's threads, started on first use and kept for later renders; copies of a
    // renderer share them.
    WorkerPool& pool() const;

    const std::vector<layout::Highlight>& highlights() const { return m_highlights; }
    // Replaces the whole list; the caller redraws the pages afterwards.
    void set_highlights(std::vector<layout::Highlight> highlights) {
        m_highlights = std::move(highlights);
    }

    // Absent: a white page with the layouts' own text colours.
    const std::optional<PageColours>& page_colours() const { return m_page_colours; }
    void set_page_colours(std::optional<PageColours> colours) { m_page_colours = colours; }

    const std::shared_ptr<const Watermark>& watermark() const { return m_watermark; }
    void set_watermark(std::shared_ptr<const Watermark> watermark) {
        m_watermark = std::move(watermark);
    }

private:
    std::uint16_t m_worker_threads = 0;
    std::vector<layout::Highlight> m_highlights;
    std::optional<PageColours> m_page_colours;
    std::shared_ptr<const Watermark> m_watermark;
    mutable std::shared_ptr<WorkerPool> m_pool;
};

// Bands shorter than this are drawn on the calling thread: handing a stripe to a worker costs
// more than it saves.
inline constexpr std::uint32_t min_rows_for_workers = 512;

// The page image's width in pixels at a scale: ceil(page width × scale), within 1 … 65535.
std::uint32_t page_pixel_width(const layout::PaginatedScript& pages, float scale);
// The page image's height in pixels at a scale: ceil(page height × scale), within 1 … 65535.
std::uint32_t page_pixel_height(const layout::PaginatedScript& pages, float scale);

// Rows [top, bottom) of page `page` at `scale` pixels per point. A band with bottom ≤ top is one
// row; a band of `min_rows_for_workers` rows or more is split over the renderer's worker
// threads. Only the lines that come near the band are drawn. A page index past the pages gives
// the background and highlights alone.
BandImage render_page_band(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                           std::size_t page, float scale, std::uint32_t top, std::uint32_t bottom);
// The same into `out`, whose pixel storage is reused when it is large enough, so that redrawing
// bands after every keystroke allocates nothing.
void render_page_band_into(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                           std::size_t page, float scale, std::uint32_t top, std::uint32_t bottom,
                           BandImage& out);

// The whole page: rows [0, ceil(page height × scale)).
BandImage render_page(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                      std::size_t page, float scale);

// Several bands of one page, each rendered alone, spread over the renderer's worker threads.
// The images come back in the order of `bands`.
std::vector<BandImage> render_page_bands(const PageRenderer& renderer,
                                         const layout::PaginatedScript& pages, std::size_t page,
                                         float scale, std::span<const core::RowBand> bands);

// Several bands of one page into `out` (one image per band, storage reused), the bands spread
// over the renderer's threads when there is more than one: after an edit the changed bands are
// drawn side by side.
void render_page_bands_into(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                            std::size_t page, float scale, std::span<const core::RowBand> bands,
                            std::vector<BandImage>& out);

} // namespace darv::render
