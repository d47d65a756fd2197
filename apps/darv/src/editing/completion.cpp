#include "editing/completion.h"

#include "app/state.h"
#include "pages/geometry.h"
#include "pane/editor_pane.h"

#include <darv/layout/locate.h>

#include <algorithm>

namespace darv::app::editing {

namespace {
constexpr float edge_gap = 8;
constexpr float caret_gap = 6;
// A left-to-right list starts this far before the caret, so its text lines up under the word.
constexpr float lead_in = 10;
} // namespace

float completion_list_height(std::size_t suggestions) {
    // Rows of 34 px one pixel apart, inside the popover's 5 px padding.
    const float n = float(suggestions);
    return n * 34 + std::max(n - 1, 0.0f) + 10;
}

CompletionPlacement completion_placement(const CompletionEnvironment& env, float available_width,
                                         float available_height) {
    const float max_left = std::max(available_width - env.list_width - edge_gap, edge_gap);
    // The page is centred in the area with 32 px beside it, as the pages view lays it.
    const float page_left =
        std::max((available_width - (env.page_width + 64)) * 0.5f, 0.0f) + pages::page_gap;
    const float back = env.rtl ? env.list_width : lead_in;
    float left = env.caret_x * env.scale + page_left - back;
    left = std::min(std::max(left, edge_gap), max_left);
    float top = std::max(env.top, edge_gap);
    const float height = completion_list_height(env.suggestions.size());
    // Near the window's bottom the list goes above the caret's line, so that every row (and the
    // one ArrowUp wraps to) stays on screen and the bottom bar stays uncovered.
    if (top + height > available_height - env.bottom_room - edge_gap)
        top = std::max(env.line_top - caret_gap - height, edge_gap);
    return {left, top};
}

std::optional<CompletionEnvironment> completion_environment(const App& app) {
    if (!app.completion.completions)
        return std::nullopt;
    const editor::TextPos caret = app.editor.selection().caret;
    std::optional<layout::CaretRect> rect =
        layout::find_caret_rect(app.pages.paginated, caret.block, caret.byte);
    if (!rect)
        return std::nullopt;
    const pages::PageGeometry g = pages::page_geometry(app.pages);
    const core::Script& script = app.editor.script();
    const bool urdu_script = script.settings.language == core::Language::Urdu;
    CompletionEnvironment env;
    env.suggestions = app.completion.completions->suggestions;
    env.highlighted = app.completion.completion_highlight;
    env.page_width = g.page_pixel_width();
    env.caret_x = rect->x;
    env.scale = g.pixels_per_point;
    env.top = g.page_top(rect->page) - app.pages.scroll_y + rect->bottom * g.pixels_per_point +
              caret_gap;
    env.line_top = g.page_top(rect->page) - app.pages.scroll_y + rect->top * g.pixels_per_point;
    env.bottom_room = app.main.focus_mode ? 0 : pane::bottom_bar_room;
    env.rtl = caret.block < script.blocks.size() ? script.blocks[caret.block].is_rtl(urdu_script)
                                                 : urdu_script;
    return env;
}

} // namespace darv::app::editing
