#include "darv/render/raster_redraw.h"

#include "page_rows.h"

#include <darv/layout/band_diff.h>
#include <darv/render/pixels.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace darv::render {
namespace {

// Rows of one stripe: 1632 pixels wide (a page at 192 dpi) this is about 420 KB, which stays
// in a core's cache from the drawing through the comparison.
constexpr std::uint32_t max_stripe_rows = 64;
// Rows drawn in one pass when neighbouring stripes are all drawn. Every line that reaches near
// some rows is drawn for them, and a Nastaliq line with its margins reaches over some 230 rows:
// drawn a stripe at a time, each of its glyphs went through cairo four or five times. A larger
// pass draws it about twice, for a comparison read partly from the next cache out.
constexpr std::uint32_t max_drawn_rows = 256;

// A band's changed rows are recorded as a few runs, so that an upload skips the rows that
// stayed the same (between moved lines most do), but not so many that a texture a keystroke or
// two behind falls off the raster's history. Gaps narrower than this are uploaded with the rows
// around them.
constexpr std::uint32_t min_upload_gap = 8;
constexpr std::size_t max_runs_per_band = 4;

// Device positions this close to a rounding boundary are not trusted to round the same way
// after a move: a band drawn at another origin may compute them a few units in the last place
// apart.
constexpr double rounding_margin = 1e-6;

// cairo turns path coordinates into fixed point with 8 fraction bits.
constexpr double fixed_steps = 256;

enum class StripeUpdate : std::uint8_t { Drawn, Moved, Kept };

// A piece of a band: the unit that is drawn, moved or kept alone.
struct Stripe {
    std::size_t band = 0;
    core::RowBand rows;
    StripeUpdate update = StripeUpdate::Drawn;
    // Rows lower than where its pixels come from, for a stripe that moves.
    std::int64_t distance = 0;
};

// Draws rows [top, top + rows) into the calling thread's scratch rows and writes those that
// differ into the raster. Returns the raster rows that changed, first to last.
core::RowBand draw_rows(const PageRenderer& renderer, const layout::PaginatedScript& pages,
                        std::size_t page, double scale, core::PageRaster& raster, std::uint32_t top,
                        std::uint32_t rows, std::vector<std::uint8_t>& changed) {
    // Each thread keeps its scratch rows between keystrokes: a fresh buffer of this size costs
    // page faults every time.
    thread_local std::vector<std::uint8_t> scratch;
    const std::size_t row = raster.row_bytes();
    if (scratch.size() < row * rows)
        scratch.resize(row * rows);
    render_rows_argb32(renderer, pages, page, scale, raster.width, top, rows, scratch.data());
    std::uint32_t first = rows;
    std::uint32_t last = 0;
    for (std::uint32_t r = 0; r < rows; ++r) {
        // Converted a row at a time, so that the comparison reads it from the nearest cache.
        std::uint8_t* drawn = scratch.data() + r * row;
        argb32_to_rgba(drawn, raster.width);
        std::uint8_t* held = raster.rgba.data() + std::size_t(top + r) * row;
        if (std::memcmp(drawn, held, row) == 0)
            continue;
        std::memcpy(held, drawn, row);
        changed[top + r] = 1;
        first = std::min(first, r);
        last = r + 1;
    }
    return first < last ? core::RowBand{top + first, top + last} : core::RowBand{top, top};
}

// Whether rows `rows` share a row with any of `bands`.
bool overlaps(std::span<const core::RowBand> bands, core::RowBand rows) {
    return std::any_of(bands.begin(), bands.end(), [&](const core::RowBand& b) {
        return b.top < rows.bottom && rows.top < b.bottom;
    });
}

// One line as the rasteriser draws it for some rows.
struct DrawnLine {
    const layout::TextLayout* text = nullptr;
    std::size_t line = 0;
    float x = 0;
    float y = 0;
};

// The lines the rasteriser draws for rows [top, bottom) of a page, in drawing order.
void drawn_lines(const layout::PaginatedScript& pages, std::size_t page, double scale,
                 std::uint32_t top, std::uint32_t bottom, std::vector<DrawnLine>& out) {
    out.clear();
    if (page >= pages.pages.size())
        return;
    const RowReach reach = row_reach(scale, top, bottom - top);
    for (const layout::PlacedItem& item : pages.pages[page].items) {
        if (item.layout >= pages.layouts.size() || !pages.layouts[item.layout])
            continue;
        const layout::TextLayout& text = *pages.layouts[item.layout];
        const auto [first, end] = lines_near(item, text, reach);
        for (std::size_t l = first; l < end; ++l)
            out.push_back(DrawnLine{&text, l, item.x, item.y});
    }
}

bool same_bits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Whether a point `before` points below its item's top, with the item at `from`, and a point
// `after` points below it with the item at `to`, land exactly `rows` whole rows apart on a grid
// of `steps` per pixel. Device positions are computed as cairo computes them from the
// rasteriser's transform (scale × v, plus scale × the item's y), and rounded to the nearest step.
bool lands_rows_lower(double scale, double before_v, double after_v, float from, float to,
                      std::int64_t rows, double steps) {
    const double before = (scale * before_v + scale * double(from)) * steps;
    const double after = (scale * after_v + scale * double(to)) * steps;
    auto near_tie = [&](double p) {
        return std::fabs(p - std::floor(p) - 0.5) < rounding_margin * steps;
    };
    if (!std::isfinite(before) || !std::isfinite(after) || near_tie(before) || near_tie(after))
        return false;
    return std::floor(after + 0.5) - std::floor(before + 0.5) == double(rows) * steps;
}

// Whether everything line `now` at `to` draws lands `rows` rows below where line `was`, which
// puts the same ink on its own baseline, drew it at `from`: each glyph at its whole pixel, each
// underline's top edge at its fixed-point step. Synthetic bold strokes glyph outlines, whose
// every point would need the test, and a slanted run is sheared about its baseline, which the
// test does not follow from one baseline to another; such lines are not moved.
bool line_moves_whole(const layout::LayoutLine& was, const layout::LayoutLine& now, double scale,
                      float from, float to, std::int64_t rows) {
    const bool same_baseline = same_bits(was.baseline, now.baseline);
    for (std::size_t r = 0; r < now.runs.size(); ++r) {
        const layout::GlyphRun& run = now.runs[r];
        if (run.synthesis.embolden || (run.synthesis.skew != 0 && !same_baseline))
            return false;
        // cairo places a rectangle's first corner and steps from there, so its other edges
        // keep their distances from the top one.
        if (run.underline &&
            !lands_rows_lower(scale, double(was.baseline) + run.underline_position,
                              double(now.baseline) + run.underline_position, from, to, rows,
                              fixed_steps))
            return false;
        bool checked = false;
        float checked_offset = 0;
        for (const layout::Glyph& glyph : run.glyphs) {
            // Most glyphs of a run sit on its baseline; each offset needs one test.
            if (checked && same_bits(glyph.y_offset, checked_offset))
                continue;
            if (!lands_rows_lower(scale, double(was.baseline) + glyph.y_offset,
                                  double(now.baseline) + glyph.y_offset, from, to, rows, 1))
                return false;
            checked = true;
            checked_offset = glyph.y_offset;
        }
    }
    return true;
}

// Whether two drawn lines put the same ink down, each on its own baseline: the same line, or
// one the typesetter carried into another layout unchanged.
bool same_ink(const DrawnLine& a, const DrawnLine& b) {
    return (a.text->id == b.text->id && a.line == b.line) ||
           layout::same_ink(a.text->lines[a.line], b.text->lines[b.line]);
}

// Whether the rows `rows` above band `band` of `shown` hold exactly what drawing the band of the
// new layout gives: lines of the same ink in the same order, each landing `rows` rows lower.
// `now` holds the band's lines in the new layout.
bool band_moves(const layout::PaginatedScript& shown, std::size_t page, double scale,
                std::uint32_t height, std::span<const core::RowBand> stale, core::RowBand band,
                std::int64_t rows, const std::vector<DrawnLine>& now,
                std::vector<DrawnLine>& was) {
    const std::int64_t source_top = std::int64_t(band.top) - rows;
    if (source_top < 0 || source_top + (band.bottom - band.top) > height ||
        overlaps(stale, {std::uint32_t(source_top),
                         std::uint32_t(source_top + (band.bottom - band.top))}))
        return false;
    drawn_lines(shown, page, scale, std::uint32_t(source_top),
                std::uint32_t(source_top + (band.bottom - band.top)), was);
    if (was.size() != now.size())
        return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const DrawnLine& a = was[i];
        const DrawnLine& b = now[i];
        if (!same_bits(a.x, b.x) || !same_ink(a, b) ||
            !line_moves_whole(a.text->lines[a.line], b.text->lines[b.line], scale, a.y, b.y,
                              rows))
            return false;
    }
    return true;
}

// The rows by which band `band` of the new layout lies below the same rows of `shown`, when
// moving those rows gives exactly what drawing the band would (0: the rows stay as they are);
// none when the band must be drawn.
std::optional<std::int64_t> band_move(const layout::PaginatedScript& shown,
                                      const layout::PaginatedScript& pages, std::size_t page,
                                      double scale, std::uint32_t height,
                                      std::span<const core::RowBand> stale, core::RowBand band,
                                      std::vector<DrawnLine>& now, std::vector<DrawnLine>& was) {
    drawn_lines(pages, page, scale, band.top, band.bottom, now);
    if (now.empty()) {
        // Stale rows are not what `shown` drew, however bare it was.
        if (overlaps(stale, band))
            return std::nullopt;
        // Bare page now; it stays as it is when it was bare before.
        drawn_lines(shown, page, scale, band.top, band.bottom, was);
        return was.empty() ? std::optional<std::int64_t>(0) : std::nullopt;
    }
    // Where the band's first line was drawn before. Blocks of equal text share one layout, and
    // lines of equal ink stand in many places, so each is a candidate until one matches.
    const DrawnLine& first = now[0];
    const layout::LayoutLine& first_line = first.text->lines[first.line];
    for (const layout::PlacedItem& item : shown.pages[page].items) {
        if (item.layout >= shown.layouts.size() || !shown.layouts[item.layout] ||
            !same_bits(item.x, first.x))
            continue;
        const layout::TextLayout& text = *shown.layouts[item.layout];
        const std::size_t end =
            std::size_t(std::min<std::uint64_t>(item.end_line, text.lines.size()));
        for (std::size_t l = std::size_t(std::min<std::uint64_t>(item.first_line, end)); l < end;
             ++l) {
            const DrawnLine candidate{&text, l, item.x, item.y};
            if (!same_ink(candidate, first))
                continue;
            const double moved = ((double(first.y) + first_line.baseline) -
                                  (double(item.y) + text.lines[l].baseline)) *
                                 scale;
            if (!std::isfinite(moved) || std::fabs(moved) >= height)
                continue;
            const std::int64_t rows = std::llround(moved);
            if (band_moves(shown, page, scale, height, stale, band, rows, now, was))
                return rows;
        }
    }
    return std::nullopt;
}

// Moves the raster's rows `rows` lower into `band`, writing only those that differ. Rows are
// taken in the order that reads each source row before anything overwrites it.
core::RowBand move_rows(core::PageRaster& raster, core::RowBand band, std::int64_t rows,
                        std::vector<std::uint8_t>& changed) {
    const std::size_t row = raster.row_bytes();
    std::uint32_t first = band.bottom;
    std::uint32_t last = band.top;
    auto move = [&](std::uint32_t r) {
        std::uint8_t* to = raster.rgba.data() + std::size_t(r) * row;
        const std::uint8_t* from = raster.rgba.data() + std::size_t(std::int64_t(r) - rows) * row;
        if (std::memcmp(from, to, row) == 0)
            return;
        std::memcpy(to, from, row);
        changed[r] = 1;
        first = std::min(first, r);
        last = std::max(last, r + 1);
    };
    if (rows > 0)
        for (std::uint32_t r = band.bottom; r-- > band.top;)
            move(r);
    else
        for (std::uint32_t r = band.top; r < band.bottom; ++r)
            move(r);
    return first < last ? core::RowBand{first, last} : core::RowBand{band.top, band.top};
}

// The runs of changed rows of a band, joined across gaps of fewer than `min_upload_gap` rows
// and then, past `max_runs_per_band`, across the narrowest gaps.
void changed_runs(const std::vector<std::uint8_t>& changed, core::RowBand band,
                  std::vector<core::RowBand>& runs) {
    runs.clear();
    for (std::uint32_t r = band.top; r < band.bottom;) {
        if (!changed[r]) {
            ++r;
            continue;
        }
        std::uint32_t end = r;
        while (end < band.bottom && changed[end])
            ++end;
        if (!runs.empty() && r - runs.back().bottom < min_upload_gap)
            runs.back().bottom = end;
        else
            runs.push_back({r, end});
        r = end;
    }
    while (runs.size() > max_runs_per_band) {
        std::size_t narrowest = 1;
        for (std::size_t i = 2; i < runs.size(); ++i)
            if (runs[i].top - runs[i - 1].bottom < runs[narrowest].top - runs[narrowest - 1].bottom)
                narrowest = i;
        runs[narrowest - 1].bottom = runs[narrowest].bottom;
        runs.erase(runs.begin() + std::ptrdiff_t(narrowest));
    }
}

bool has_page_overlay(const PageRenderer& renderer, std::size_t page) {
    if (renderer.watermark() && renderer.watermark()->layout)
        return true;
    return std::any_of(renderer.highlights().begin(), renderer.highlights().end(),
                       [&](const layout::Highlight& h) { return h.page == page; });
}

bool any_overlap(std::vector<core::RowBand> bands) {
    std::sort(bands.begin(), bands.end(),
              [](const core::RowBand& a, const core::RowBand& b) { return a.top < b.top; });
    for (std::size_t i = 1; i < bands.size(); ++i)
        if (bands[i].top < bands[i - 1].bottom)
            return true;
    return false;
}

} // namespace

std::vector<BandRedraw> redraw_bands_into(const PageRenderer& renderer,
                                          const layout::PaginatedScript& pages, std::size_t page,
                                          float scale, std::span<const core::RowBand> bands,
                                          core::PageRaster& raster, std::uint64_t& version,
                                          const layout::PaginatedScript* shown,
                                          std::span<const core::RowBand> stale) {
    std::vector<BandRedraw> out(bands.size());
    for (std::size_t i = 0; i < bands.size(); ++i)
        out[i].changed = {bands[i].top, bands[i].top};
    if (raster.width != page_pixel_width(pages, scale) ||
        raster.height != page_pixel_height(pages, scale) ||
        raster.rgba.size() < raster.row_bytes() * raster.height)
        return out;
    const double s = double(scale);

    // 1. Clip the bands to the raster and cut them into stripes of about equal height.
    std::vector<core::RowBand> clipped(bands.size());
    std::vector<Stripe> stripes;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const core::RowBand band{std::min(bands[i].top, raster.height),
                                 std::min(std::max(bands[i].bottom, bands[i].top), raster.height)};
        clipped[i] = band;
        if (band.bottom <= band.top)
            continue;
        const std::uint32_t count =
            (band.bottom - band.top + max_stripe_rows - 1) / max_stripe_rows;
        const std::uint32_t each = (band.bottom - band.top + count - 1) / count;
        for (std::uint32_t at = band.top; at < band.bottom; at += each)
            stripes.push_back(Stripe{i, {at, std::min(at + each, band.bottom)}});
    }

    // 2. Which stripes move, and by how far. Stripes are decided alone, so that only those near
    // a changed line are drawn; those whose lines stayed where they were are kept as they are.
    // Moves all go one way, down or up, whichever moves more rows; then taking the stripes in
    // order away from where their rows come from never overwrites rows still to be read, however
    // far each moves. Bands that overlap would move some rows twice.
    std::vector<std::size_t> moved;
    if (shown && page < shown->pages.size() && page < pages.pages.size() &&
        page_pixel_width(*shown, scale) == raster.width &&
        page_pixel_height(*shown, scale) == raster.height && !has_page_overlay(renderer, page) &&
        !any_overlap(clipped)) {
        std::vector<DrawnLine> now;
        std::vector<DrawnLine> was;
        std::uint64_t rows_down = 0;
        std::uint64_t rows_up = 0;
        for (std::size_t i = 0; i < stripes.size(); ++i) {
            const std::optional<std::int64_t> rows =
                band_move(*shown, pages, page, s, raster.height, stale, stripes[i].rows, now,
                          was);
            if (!rows)
                continue;
            if (*rows == 0) {
                stripes[i].update = StripeUpdate::Kept;
                continue;
            }
            stripes[i].distance = *rows;
            (*rows > 0 ? rows_down : rows_up) += stripes[i].rows.bottom - stripes[i].rows.top;
            moved.push_back(i);
        }
        const bool down = rows_down >= rows_up;
        std::erase_if(moved, [&](std::size_t i) { return (stripes[i].distance > 0) != down; });
        std::sort(moved.begin(), moved.end(), [&](std::size_t a, std::size_t b) {
            return down ? stripes[a].rows.top > stripes[b].rows.top
                        : stripes[a].rows.top < stripes[b].rows.top;
        });
    }

    // 3. Move first, while every source row still holds what `shown` drew; then draw the rest.
    std::vector<std::uint8_t> changed_rows(raster.height);
    auto add = [&](std::size_t band, core::RowBand rows) {
        core::RowBand& changed = out[band].changed;
        if (rows.bottom <= rows.top)
            return;
        changed = changed.bottom <= changed.top
                      ? rows
                      : core::RowBand{std::min(changed.top, rows.top),
                                      std::max(changed.bottom, rows.bottom)};
    };
    for (std::size_t i : moved) {
        Stripe& stripe = stripes[i];
        stripe.update = StripeUpdate::Moved;
        out[stripe.band].moved_rows += stripe.rows.bottom - stripe.rows.top;
        add(stripe.band, move_rows(raster, stripe.rows, stripe.distance, changed_rows));
    }
    // Neighbouring stripes to be drawn are drawn together, up to `max_drawn_rows` rows.
    for (std::size_t i = 0; i < stripes.size();) {
        if (stripes[i].update != StripeUpdate::Drawn) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < stripes.size() && stripes[end].update == StripeUpdate::Drawn &&
               stripes[end].rows.top == stripes[end - 1].rows.bottom &&
               stripes[end].rows.bottom - stripes[i].rows.top <= max_drawn_rows)
            ++end;
        draw_rows(renderer, pages, page, s, raster, stripes[i].rows.top,
                  stripes[end - 1].rows.bottom - stripes[i].rows.top, changed_rows);
        for (; i < end; ++i) {
            const core::RowBand rows = stripes[i].rows;
            std::uint32_t first = rows.top;
            while (first < rows.bottom && !changed_rows[first])
                ++first;
            std::uint32_t last = rows.bottom;
            while (last > first && !changed_rows[last - 1])
                --last;
            add(stripes[i].band, {first, last});
        }
    }

    // 4. Each band's runs of changed rows, one change each.
    std::vector<core::RowBand> runs;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i].changed.bottom <= out[i].changed.top)
            continue;
        changed_runs(changed_rows, out[i].changed, runs);
        for (const core::RowBand& run : runs) {
            version = std::max(version, raster.version) + 1;
            raster.record_change(version, run);
        }
    }
    return out;
}

} // namespace darv::render
