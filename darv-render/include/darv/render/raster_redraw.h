#pragma once

// Bringing a page raster up to date after a re-layout, in place. The bands whose lines changed
// are drawn again in stripes small enough to stay in the processor's cache and compared there,
// so the raster's memory is read once and written only where its pixels change. A band whose
// lines all moved by the same whole number of pixel rows (the lines below a new or removed line)
// is moved within the raster instead, where that gives exactly the pixels a new drawing would.
//
// All of it runs on the calling thread: cairo draws glyphs behind a lock shared by the whole
// process, and a worker that blocks there gives its processor away, so on a busy machine the
// renderer's threads made a keystroke's few bands slower, not faster.

#include <darv/core/page_raster.h>
#include <darv/layout/pagination.h>
#include <darv/render/page_renderer.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace darv::render {

enum class BandUpdate : std::uint8_t { Drawn, Moved };

// What became of one band.
struct BandRedraw {
    // The raster rows whose pixels changed, first to last (top == bottom: none).
    core::RowBand changed;
    BandUpdate update = BandUpdate::Drawn;

    bool operator==(const BandRedraw&) const = default;
};

// Brings rows `bands` of `raster` up to date with page `page` of `pages` at `scale`. The raster
// must have the page's pixel size at that scale; one of another size is left alone.
//
// `shown`, when given, is the layout the raster shows now: its every row as this renderer, with
// its present colours, highlights and watermark, drew page `page` of `shown` at this scale. Bands
// whose lines moved by whole rows are then moved rather than drawn. The move is taken only when
// every glyph and underline of the band's lines lands on the pixel grid exactly as many rows
// away (cairo places glyphs at whole pixels and paths at 1/256 of one), the page has no
// highlight or watermark, and the rows it comes from lie on the page; otherwise the band is
// drawn.
//
// Each band whose rows changed is recorded as one change, its version one above the larger of
// `version` and the raster's; `version` is left at the last one given out. The result follows
// the order of `bands`.
std::vector<BandRedraw> redraw_bands_into(const PageRenderer& renderer,
                                          const layout::PaginatedScript& pages, std::size_t page,
                                          float scale, std::span<const core::RowBand> bands,
                                          core::PageRaster& raster, std::uint64_t& version,
                                          const layout::PaginatedScript* shown = nullptr);

} // namespace darv::render
