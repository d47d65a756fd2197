#pragma once

// Keeping the page images current. After every re-layout the bands whose lines changed are
// marked dirty; rendering then redraws the dirty bands of the pages in and just around the
// view at twice their shown size, and draws missing pages whole. Images of pages far from the
// view are released (a page that comes back is drawn whole), so memory follows the view rather
// than the length of the script.

#include "kit/palette.h"
#include "pages/geometry.h"
#include "pages/page_view_state.h"

#include <darv/core/script.h>
#include <darv/layout/locate.h>
#include <darv/layout/typesetter.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace darv::app::pages {

// Re-renders what is missing on pages [first, last] of the drawn range, and the dirty bands of
// those pages that are in view, and releases the images of pages more than `kept_pages_around`
// outside the range. A dirty band out of view stays dirty until it comes into view: after an
// Enter every line below it moves, and drawing the rows no one sees cost more than the rest of
// the keystroke.
void render_visible_pages(PageViewState& view);
// The same after a re-layout from `shown`: the image of page j shows `shown` in every band not
// set in `stale[j]`, and its bands whose lines only moved are moved within those.
void render_visible_pages(PageViewState& view, const layout::PaginatedScript* shown,
                          const std::vector<std::array<bool, bands_per_page>>& stale);

// Draws one more of the pages held back below the view (see `ahead_limit`); once the drawn range
// is whole again, none are held back any more.
void draw_next_page_ahead(PageViewState& view);

// One slot per laid-out page: new slots start empty and clean, removed ones release their image.
void resize_slots(PageViewState& view);

// Every band of every page becomes dirty, scene positions are rebuilt, and the drawn range is
// rendered again.
void invalidate_page_rasters(PageViewState& view, const core::Script& script);

// Paginates the script again from the current pagination (the same result as a whole
// pagination) and marks dirty only the bands that draw differently; flags already set stay set.
// `replaced`, when known, names the blocks changed since the current pagination.
// `headings`, when given, are the scene headings' blocks after the edit (the scene positions
// are then measured again only where the edit reached).
void relayout_document(PageViewState& view, layout::Typesetter& typesetter,
                       const core::Script& script,
                       const std::optional<core::ReplacedBlocks>& replaced = std::nullopt,
                       const std::vector<std::size_t>* headings = nullptr);

// Paginates again and redraws everything.
void repaginate(PageViewState& view, layout::Typesetter& typesetter, const core::Script& script);

// The page colours an appearance asks for: the dark page under Dark with the night page (and
// under System while the system is dark), sepia under Sepia, none otherwise.
std::optional<render::PageColours> wanted_page_colours(Appearance appearance, bool night_page,
                                                       bool system_light);
// The same from the appearance's stored byte (System 0, Light 1, Dark 2, Sepia 3).
inline std::optional<render::PageColours> wanted_page_colours(std::uint8_t appearance,
                                                              bool night_page, bool system_light) {
    return wanted_page_colours(Appearance(appearance), night_page, system_light);
}
// Applies the colours to the view and its renderer; redraws every page when they changed.
// Returns whether they changed.
bool apply_page_colours(PageViewState& view, std::optional<render::PageColours> wanted,
                        const core::Script& script);

// Stores the zoom, clamped to 0.5 … 3.0. When the effective zoom changed, every page is redrawn
// and the scroll moves so that the writer's place stays where it showed: the caret's line (its
// rectangle in page points) when it is in view, else the line at the top of the view. The new
// offset is returned for the "pages" scroll.
std::optional<float> set_zoom(PageViewState& view, float zoom, const core::Script& script,
                              std::optional<layout::CaretRect> caret = std::nullopt);
// The same step after something else (the view's width) changed the effective zoom from
// `old_effective`.
std::optional<float> rescale_scroll_for_zoom(PageViewState& view, float old_effective,
                                             const core::Script& script,
                                             std::optional<layout::CaretRect> caret = std::nullopt);

// Stores a scroll report of the "pages" column (offset, visible size, content height), keeps the
// writer's place when the new width changed the effective zoom, and renders what came into view.
// Returns the new offset when the zoom changed: the "pages" column still holds the old offset
// and must be told, or the view jumps away from the writer's place.
std::optional<float> store_viewport(PageViewState& view, float offset_y, float width, float height,
                                    float content_height, const core::Script& script,
                                    std::optional<layout::CaretRect> caret = std::nullopt);

// The vertical position of every scene heading in the column, in block order; 0 for a heading
// that lies on no page.
void rebuild_scene_positions(PageViewState& view, const core::Script& script);
// The same after a re-layout from `before` by the edit `replaced`, where `headings` are the
// headings' blocks now: a heading outside the edit whose page was taken over keeps its
// position, and only the others are measured again. Equal to `rebuild_scene_positions`.
void follow_scene_positions(PageViewState& view, const std::vector<std::size_t>& headings,
                            const layout::PaginatedScript& before,
                            const core::ReplacedBlocks& replaced);

// The offset of a "pages" scroll task: x 0, y at least 0.
inline float scroll_target(const PageViewState& view) {
    return view.scroll_y > 0 ? view.scroll_y : 0.0f;
}

} // namespace darv::app::pages
