#pragma once

// Bringing a page raster up to date after a re-layout, in place. The bands whose lines changed
// are drawn again in stripes small enough to stay in the processor's cache and compared there,
// so the raster's memory is read once and written only where its pixels change. A band whose
// lines all moved by the same whole number of pixel rows (the lines below a new or removed line)
// is moved within the raster instead, and rows whose lines stayed put are left alone, where that
// gives exactly the pixels a new drawing would.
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

// What became of one band.
struct BandRedraw {
    // The raster rows whose pixels changed, first to last (top == bottom: none).
    core::RowBand changed;
    // How many of its rows were moved rather than drawn.
    std::uint32_t moved_rows = 0;

    bool operator==(const BandRedraw&) const = default;
};

// Brings rows `bands` of `raster` up to date with page `page` of `pages` at `scale`. The raster
// must have the page's pixel size at that scale; one of another size is left alone.
//
// `shown`, when given, is the layout the raster shows now: its every row, but for the rows of
// `stale`, as this renderer, with its present colours, highlights and watermark, drew page `page`
// of `shown` at this scale. (Stale rows are those of bands left to be drawn until they come into
// view; they show an older layout.) Then,
// a stripe of some 64 rows at a time, rows whose lines moved by whole rows are moved rather than
// drawn, and rows whose lines stayed put are left as they are. A stripe is moved (or left) only
// when the lines near it are the same lines, in the same order, and every glyph and underline of
// them lands on the pixel grid exactly as many rows away (cairo places glyphs at whole pixels and
// paths at 1/256 of one), the page has no highlight or watermark, and the rows it comes from lie
// on the page; otherwise it is drawn.
//
// The rows that changed are recorded band by band, as at most four runs per band (rows that
// stayed the same between them are left out, unless only a few), each change's version one
// above the larger of `version` and the raster's; `version` is left at the last one given out.
// The result follows the order of `bands`.
std::vector<BandRedraw> redraw_bands_into(const PageRenderer& renderer,
                                          const layout::PaginatedScript& pages, std::size_t page,
                                          float scale, std::span<const core::RowBand> bands,
                                          core::PageRaster& raster, std::uint64_t& version,
                                          const layout::PaginatedScript* shown = nullptr,
                                          std::span<const core::RowBand> stale = {});

} // namespace darv::render
