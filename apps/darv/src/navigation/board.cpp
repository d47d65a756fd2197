/*
 * Switches the main area between the pages and the cards and turns a dragged card's position into
 * a slot among the scenes. The two navigation calls change the app state in place and hand any
 * scrolling back as a Task for the caller to return. The drop calculation touches no state: it
 * works from the board layout passed to it.
 */
#include "navigation/board.h"

#include "app/state.h"
#include "overlays/messages.h"
#include "pages/app_pages.h"

#include <algorithm>
#include <cmath>

namespace darv::app::navigation {

namespace {

constexpr float board_padding = 24;
constexpr float card_gap = 16;
constexpr float card_height = 150;

std::optional<std::uint64_t> heading_of_scene(const App& app, std::uint64_t ordinal) {
    const auto& blocks = app.editor.script().blocks;
    std::uint64_t seen = 0;
    for (std::uint64_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].kind == core::BlockKind::SceneHeading && seen++ == ordinal)
            return i;
    return std::nullopt;
}

} // namespace

Task toggle_board(App& app) {
    overlays::close_overlays(app);
    MainArea& m = app.main;
    if (m.main_mode == BoardMode::Pages) {
        m.main_mode = BoardMode::Board;
        return Task::scroll_to("board", ui::AbsoluteOffset{0.0f, m.board_scroll_y});
    }
    // Read before the mode is overwritten, since it decides whether the pages go to the caret or
    // to their stored offset.
    const bool card = m.main_mode == BoardMode::BoardWithCard;
    m.main_mode = BoardMode::Pages;
    pages::render_visible_pages(app);
    if (card)
        return pages::scroll_caret_into_view(app);
    return pages::scroll_pages_task(app.pages.scroll_y);
}

Task board_select_card(App& app, std::uint64_t ordinal) {
    const auto heading = heading_of_scene(app, ordinal);
    if (!heading)
        return Task::none();
    app.main.main_mode = BoardMode::BoardWithCard;
    app.editor.set_caret(*heading, 0, editor::SelectMode::Move);
    app.completion.completions.reset();
    return Task::none();
}

std::uint64_t board_drop_index(const BoardLayout& layout, ui::Point point, std::uint64_t scenes) {
    if (layout.columns == 0 || layout.card_width <= 0)
        return scenes;
    const float pitch_x = layout.card_width + card_gap;
    const float pitch_y = card_height + card_gap;
    float x = point.x - board_padding;
    // Mirrors x so that it runs from the right edge of the first card.
    if (layout.right_to_left)
        x = float(layout.columns) * pitch_x - card_gap - x;
    const float row = std::floor(std::max(0.0f, point.y - board_padding) / pitch_y);
    // A point past a card's middle lands after it.
    const float column = std::clamp(std::floor((x + pitch_x / 2) / pitch_x), 0.0f, float(layout.columns));
    // With three 200-wide columns, left to right, point (134, 194) gives column 1 and row 1, so
    // index 4.
    const double index = double(row) * double(layout.columns) + double(column);
    return std::min<std::uint64_t>(std::uint64_t(index), scenes);
}

} // namespace darv::app::navigation
