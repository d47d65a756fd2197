#include "pages/page_images.h"

#include <darv/layout/band_diff.h>
#include <darv/layout/locate.h>
#include <darv/render/page_renderer.h>
#include <darv/render/raster_redraw.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace darv::app::pages {

namespace {

constexpr float zoom_epsilon = 1.1920929e-7f;

void mark_all(PageSlot& slot) {
    slot.dirty.fill(true);
}

bool any_dirty(const PageSlot& slot) {
    return std::any_of(slot.dirty.begin(), slot.dirty.end(), [](bool d) { return d; });
}

// The slot's raster as one this view alone holds: a frame still showing it keeps its copy.
core::PageRaster& unique_raster(PageSlot& slot) {
    if (slot.raster.use_count() > 1)
        slot.raster = std::make_shared<core::PageRaster>(*slot.raster);
    return *slot.raster;
}

void render_whole(PageViewState& view, PageSlot& slot, std::size_t page, float scale,
                  std::uint32_t width, std::uint32_t height) {
    render::BandImage image = render::render_page(view.page_renderer, view.paginated, page, scale);
    std::uint64_t version = ++view.raster_version;
    // The renderer caps a canvas side; what it gives is the page at this scale.
    if (image.width != width || image.height != height)
        image.rgba.resize(std::size_t(width) * height * 4, 0);
    slot.raster = std::make_shared<core::PageRaster>(
        core::PageRaster::whole(width, height, std::move(image.rgba), version));
    slot.dirty.fill(false);
}

// Rows of texture around the view that are drawn with it: the shown image is sampled between
// its rows, so the rows just past the edge of the view tint the pixels at the edge.
constexpr std::uint32_t view_margin_rows = 4;

// The rows of page `page`'s image that lie in view, with the margin; all of them while the
// view's size is not known yet.
core::RowBand rows_in_view(const PageViewState& view, const PageGeometry& g, std::size_t page,
                           std::uint32_t height) {
    if (!(view.viewport_height > 0) || !(g.pixels_per_point > 0))
        return {0, height};
    const double rows_per_pixel = double(g.render_scale) / double(g.pixels_per_point);
    const double top = (double(view.scroll_y) - double(g.page_top(page))) * rows_per_pixel;
    const double bottom = top + double(view.viewport_height) * rows_per_pixel;
    auto clamp_row = [&](double r) {
        return std::uint32_t(std::clamp(r, 0.0, double(height)));
    };
    const std::uint32_t first = clamp_row(std::floor(top) - view_margin_rows);
    const std::uint32_t end = clamp_row(std::ceil(bottom) + view_margin_rows);
    return first < end ? core::RowBand{first, end} : core::RowBand{first, first};
}

// Brings the dirty bands that are in view up to date in place; the others stay dirty until they
// come into view. `shown`, when given, is the layout the image shows in every band not flagged
// in `stale`, so bands whose lines only moved can be moved within it.
void render_dirty_bands(PageViewState& view, PageSlot& slot, std::size_t page, float scale,
                        core::RowBand in_view, const layout::PaginatedScript* shown,
                        const std::array<bool, bands_per_page>& stale) {
    std::vector<core::RowBand> rows;
    std::vector<std::size_t> drawn;
    std::vector<core::RowBand> stale_rows;
    for (std::size_t k = 0; k < bands_per_page; ++k) {
        const core::RowBand band = band_rows(slot.raster->height, k);
        if (stale[k])
            stale_rows.push_back(band);
        if (slot.dirty[k] && band.top < in_view.bottom && in_view.top < band.bottom) {
            rows.push_back(band);
            drawn.push_back(k);
        }
    }
    if (rows.empty())
        return;
    core::PageRaster& raster = unique_raster(slot);
    render::redraw_bands_into(view.page_renderer, view.paginated, page, scale, rows, raster,
                              view.raster_version, shown, stale_rows);
    for (std::size_t k : drawn)
        slot.dirty[k] = false;
}

} // namespace

void render_visible_pages(PageViewState& view) {
    render_visible_pages(view, nullptr, {});
}

void render_visible_pages(PageViewState& view, const layout::PaginatedScript* shown,
                          const std::vector<std::array<bool, bands_per_page>>& stale) {
    PageGeometry g = page_geometry(view);
    float scale = g.render_scale;
    std::uint32_t width = render::page_pixel_width(view.paginated, scale);
    std::uint32_t height = render::page_pixel_height(view.paginated, scale);
    PageRange range = rendered_pages(g, view.scroll_y, view.viewport_height);
    if (view.ahead_limit)
        range.last = std::min(range.last,
                              pages_in_view(g, view.scroll_y, view.viewport_height).last +
                                  *view.ahead_limit);

    std::size_t keep_first = range.first > kept_pages_around ? range.first - kept_pages_around : 0;
    std::size_t keep_last = range.last + kept_pages_around;
    for (std::size_t i = 0; i < view.slots.size(); ++i) {
        PageSlot& slot = view.slots[i];
        if (i < keep_first || i > keep_last) {
            if (slot.raster) {
                slot.raster.reset();
                mark_all(slot);
            }
            continue;
        }
        if (i < range.first || i > range.last)
            continue;
        if (!slot.raster || slot.raster->width != width || slot.raster->height != height)
            render_whole(view, slot, i, scale, width, height);
        else if (any_dirty(slot))
            render_dirty_bands(view, slot, i, scale, rows_in_view(view, g, i, height),
                               i < stale.size() ? shown : nullptr,
                               i < stale.size() ? stale[i] : std::array<bool, bands_per_page>{});
    }
}

void draw_next_page_ahead(PageViewState& view) {
    if (!view.ahead_limit)
        return;
    const PageGeometry g = page_geometry(view);
    const PageRange drawn = rendered_pages(g, view.scroll_y, view.viewport_height);
    const PageRange shown = pages_in_view(g, view.scroll_y, view.viewport_height);
    view.ahead_limit = *view.ahead_limit + 1;
    if (shown.last + *view.ahead_limit >= drawn.last)
        view.ahead_limit.reset();
    render_visible_pages(view);
}

void resize_slots(PageViewState& view) {
    view.slots.resize(view.paginated.pages.size());
}

void invalidate_page_rasters(PageViewState& view, const core::Script& script) {
    resize_slots(view);
    for (PageSlot& slot : view.slots)
        mark_all(slot);
    rebuild_scene_positions(view, script);
    render_visible_pages(view);
}

void relayout_document(PageViewState& view, layout::Typesetter& typesetter,
                       const core::Script& script,
                       const std::optional<core::ReplacedBlocks>& replaced,
                       const std::vector<std::size_t>* headings) {
    // Placed anew from the edited page on; the pages after it are taken over where the page
    // breaks agree again.
    layout::PaginatedScript next =
        replaced ? layout::repaginate(typesetter, script, view.paginated, *replaced)
                 : layout::repaginate(typesetter, script, view.paginated);
    std::vector<layout::BandMask> changed = layout::changed_bands(view.paginated, next);
    // An image shows the previous layout in every band that is not dirty yet; lines that only
    // moved can be moved within those rather than drawn again.
    std::vector<std::array<bool, bands_per_page>> stale(view.slots.size());
    for (std::size_t j = 0; j < view.slots.size(); ++j)
        stale[j] = view.slots[j].dirty;
    layout::PaginatedScript shown = std::exchange(view.paginated, std::move(next));
    resize_slots(view);
    for (std::size_t j = 0; j < view.slots.size() && j < changed.size(); ++j)
        for (std::size_t k = 0; k < bands_per_page; ++k)
            if (changed[j] & (1u << k))
                view.slots[j].dirty[k] = true;
    if (replaced && headings)
        follow_scene_positions(view, *headings, shown, *replaced);
    else
        rebuild_scene_positions(view, script);
    render_visible_pages(view, &shown, stale);
}

void repaginate(PageViewState& view, layout::Typesetter& typesetter, const core::Script& script) {
    view.paginated = layout::paginate(typesetter, script);
    invalidate_page_rasters(view, script);
}

std::optional<render::PageColours> wanted_page_colours(Appearance appearance, bool night_page,
                                                       bool system_light) {
    constexpr render::PageColours dark{{42, 41, 39}, {230, 225, 211}};
    constexpr render::PageColours sepia{{248, 240, 222}, {46, 35, 23}};
    switch (appearance) {
    case Appearance::Dark:
        return night_page ? std::optional(dark) : std::nullopt;
    case Appearance::Sepia:
        return sepia;
    case Appearance::System:
        return !system_light && night_page ? std::optional(dark) : std::nullopt;
    default:
        return std::nullopt;
    }
}

bool apply_page_colours(PageViewState& view, std::optional<render::PageColours> wanted,
                        const core::Script& script) {
    if (wanted == view.page_colours)
        return false;
    view.page_colours = wanted;
    view.page_renderer.set_page_colours(wanted);
    invalidate_page_rasters(view, script);
    return true;
}

std::optional<float> rescale_scroll_for_zoom(PageViewState& view, float old_effective,
                                             const core::Script& script,
                                             std::optional<layout::CaretRect> caret) {
    const PageGeometry now = page_geometry(view);
    if (std::fabs(now.zoom - old_effective) < zoom_epsilon)
        return std::nullopt;
    const PageGeometry was = geometry_at_zoom(old_effective, view.paginated.page_width,
                                              view.paginated.page_height);
    // The caret's line stays where it stood in the view while it shows; otherwise the line at
    // the top of the view stays at the top.
    float anchor = view.scroll_y;
    float offset = 0;
    if (caret && caret->found) {
        float top = was.page_top(caret->page) + caret->top * was.pixels_per_point;
        float bottom = was.page_top(caret->page) + caret->bottom * was.pixels_per_point;
        if (top >= view.scroll_y && bottom <= view.scroll_y + view.viewport_height) {
            anchor = top;
            float line = (caret->bottom - caret->top) * now.pixels_per_point;
            offset = std::max(std::min(top - view.scroll_y, view.viewport_height - line), 0.0f);
        }
    }
    view.scroll_y = std::max(column_y(now, column_place(was, anchor)) - offset, 0.0f);
    invalidate_page_rasters(view, script);
    return scroll_target(view);
}

std::optional<float> set_zoom(PageViewState& view, float zoom, const core::Script& script,
                              std::optional<layout::CaretRect> caret) {
    float before = page_geometry(view).zoom;
    view.zoom = std::isnan(zoom) ? 1.0f : std::clamp(zoom, min_zoom, max_zoom);
    return rescale_scroll_for_zoom(view, before, script, caret);
}

std::optional<float> store_viewport(PageViewState& view, float offset_y, float width, float height,
                                    float content_height, const core::Script& script,
                                    std::optional<layout::CaretRect> caret) {
    float before = page_geometry(view).zoom;
    float room = std::max(content_height - height, 0.0f);
    view.scroll_y = std::min(offset_y, room);
    view.viewport_height = height;
    view.viewport_width = width;
    // The new width may change the fit-width zoom; the rescale redraws every page then.
    std::optional<float> rescaled = rescale_scroll_for_zoom(view, before, script, caret);
    if (!rescaled)
        render_visible_pages(view);
    return rescaled;
}

namespace {

// Where heading `block` starts in the column; 0 when it lies on no page.
float scene_position(const PageGeometry& g, const layout::PaginatedScript& pages,
                     std::size_t block) {
    std::optional<std::uint64_t> c = layout::page_of_block(pages, block);
    if (!c || *c >= pages.pages.size())
        return 0;
    for (const layout::PlacedItem& item : pages.pages[*c].items) {
        if (item.kind != layout::PlacedItemKind::Lines || item.block != block)
            continue;
        float top = 0;
        if (item.layout < pages.layouts.size() && pages.layouts[item.layout] &&
            item.first_line < pages.layouts[item.layout]->lines.size())
            top = pages.layouts[item.layout]->lines[item.first_line].top;
        return g.page_top(*c) + (top + item.y) * g.pixels_per_point;
    }
    return 0;
}

std::uint64_t first_page_of(const layout::PaginatedScript& pages, std::size_t block) {
    return block < pages.first_page.size() ? pages.first_page[block] : layout::no_page;
}

} // namespace

void rebuild_scene_positions(PageViewState& view, const core::Script& script) {
    const PageGeometry g = page_geometry(view);
    view.scene_positions.clear();
    view.scene_blocks.clear();
    for (std::size_t i = 0; i < script.blocks.size(); ++i) {
        if (script.blocks[i].kind != core::BlockKind::SceneHeading)
            continue;
        view.scene_blocks.push_back(i);
        view.scene_positions.push_back(scene_position(g, view.paginated, i));
    }
    view.scene_pitch = g.pitch;
    view.scene_scale = g.pixels_per_point;
}

void follow_scene_positions(PageViewState& view, const std::vector<std::size_t>& headings,
                            const layout::PaginatedScript& before,
                            const core::ReplacedBlocks& replaced) {
    const PageGeometry g = page_geometry(view);
    const layout::PaginatedScript& pages = view.paginated;
    // Positions measured at another zoom or page size are all measured again.
    const bool same_geometry = g.pitch == view.scene_pitch && g.pixels_per_point == view.scene_scale &&
                               view.scene_positions.size() == view.scene_blocks.size();
    const layout::RedonePages redone = layout::pages_redone(before, pages);
    const std::size_t edit_end = replaced.first + replaced.inserted;
    std::vector<float> positions;
    positions.reserve(headings.size());
    // The headings kept then, walked beside the headings now: both lists are in block order.
    std::size_t k = 0;
    for (std::size_t block : headings) {
        std::optional<float> kept;
        if (same_geometry && (block < replaced.first || block >= edit_end)) {
            const std::size_t was =
                block < replaced.first ? block : block - replaced.inserted + replaced.removed;
            while (k < view.scene_blocks.size() && view.scene_blocks[k] < was)
                ++k;
            const std::uint64_t page = first_page_of(pages, block);
            if (k < view.scene_blocks.size() && view.scene_blocks[k] == was &&
                page == first_page_of(before, was) &&
                !(page >= redone.first && page < redone.end))
                kept = view.scene_positions[k];
        }
        positions.push_back(kept ? *kept : scene_position(g, pages, block));
    }
    view.scene_positions = std::move(positions);
    view.scene_blocks = headings;
    view.scene_pitch = g.pitch;
    view.scene_scale = g.pixels_per_point;
}

} // namespace darv::app::pages
