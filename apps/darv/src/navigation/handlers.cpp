#include "navigation/messages.h"

#include "app/message.h"
#include "app/notices.h"
#include "app/state.h"
#include "kit/list_helpers.h"
#include "navigation/board.h"
#include "overlays/messages.h"
#include "pages/app_pages.h"
#include "pages/geometry.h"
#include "pages/page_images.h"

#include <darv/core/stats.h>
#include <darv/layout/locate.h>

#include <algorithm>
#include <cmath>
#include <variant>

namespace darv::app::navigation {

namespace {

// Room kept above a scene heading the view jumps to.
constexpr float heading_headroom = 48;
// Movement that turns a press into a drag.
constexpr float drag_threshold = 4;
// Space between side-panel rows, and what the row with its colour picker open adds.
constexpr float rail_row_gap = 2;
constexpr float tag_picker_room = 32;

enum class CaretPlace : std::uint8_t { Above = 0, Below = 1, Visible = 2 };

CaretPlace caret_visibility(const App& app) {
    const editor::TextPos caret = app.editor.selection().caret;
    const auto rect = layout::find_caret_rect(app.pages.paginated, caret.block, caret.byte);
    if (!rect)
        return CaretPlace::Visible;
    const pages::PageGeometry g = pages::page_geometry(app.pages);
    const float top = g.page_top(rect->page) + rect->top * g.pixels_per_point;
    const float bottom = g.page_top(rect->page) + rect->bottom * g.pixels_per_point;
    if (app.pages.scroll_y > bottom)
        return CaretPlace::Above;
    if (top > app.pages.scroll_y + app.pages.viewport_height)
        return CaretPlace::Below;
    return CaretPlace::Visible;
}

std::optional<std::uint64_t> scene_ordinal_of_block(const App& app, std::uint64_t block) {
    const auto& blocks = app.editor.script().blocks;
    std::uint64_t count = 0;
    for (std::uint64_t i = 0; i < blocks.size(); ++i) {
        const bool heading = blocks[i].kind == core::BlockKind::SceneHeading;
        if (i == block)
            return heading ? std::optional(count) : std::nullopt;
        if (heading)
            ++count;
    }
    return std::nullopt;
}

std::vector<float> rail_row_heights(const App& app) {
    std::vector<float> heights = side_panel_collect_row_heights(app.editor.script().blocks);
    if (const auto& picker = app.overlays.tag_picker)
        if (auto ordinal = scene_ordinal_of_block(app, *picker); ordinal && *ordinal < heights.size())
            heights[*ordinal] += tag_picker_room;
    return heights;
}

Task on(App& app, const GoToParagraph& m) {
    return pages::go_to_paragraph(app, m.block);
}
Task on(App& app, const JumpToParagraph& m) {
    overlays::close_overlays(app);
    return pages::go_to_paragraph(app, m.block);
}
Task on(App& app, const GoToPage& m) {
    return pages::go_to_page(app, std::int32_t(std::min<std::uint32_t>(m.page, INT32_MAX)));
}

Task on(App& app, const GoToScene& m) {
    overlays::close_overlays(app);
    const auto& blocks = app.editor.script().blocks;
    std::uint64_t seen = 0;
    for (std::uint64_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind != core::BlockKind::SceneHeading)
            continue;
        if (seen++ == m.scene) {
            app.editor.set_caret(i, 0, editor::SelectMode::Move);
            app.completion.completions.reset();
            break;
        }
    }
    if (m.scene >= app.pages.scene_positions.size())
        return Task::none();
    app.pages.scroll_y = std::max(app.pages.scene_positions[m.scene] - heading_headroom, 0.0f);
    pages::render_visible_pages(app);
    return pages::scroll_pages_task(app.pages.scroll_y);
}

Task on(App& app, const NextSceneAtPlace& m) {
    const editor::PlaceList places = app.editor.places();
    if (!places)
        return Task::none();
    const auto place = std::find_if(places->begin(), places->end(),
                                    [&](const core::PlaceStat& p) { return p.name == m.place; });
    if (place == places->end() || place->scenes.empty())
        return Task::none();
    const std::uint64_t caret_block = app.editor.selection().caret.block;
    auto next = std::find_if(place->scenes.begin(), place->scenes.end(),
                             [&](std::size_t block) { return block > caret_block; });
    const std::uint64_t block = next != place->scenes.end() ? *next : place->scenes.front();
    const auto ordinal = scene_ordinal_of_block(app, block);
    if (!ordinal)
        return Task::none();
    return app.update(Message::GoToScene{*ordinal});
}

Task on(App& app, const NextCueOfCharacter& m) {
    return pages::step_to_character_cue(app, m.name);
}
Task on(App& app, const CentreOnCaret&) {
    return pages::centre_caret_line(app);
}

// Scrolling the caret out of sight remembers where it was, for the way back to it.
Task on(App& app, const PagesScrolled& m) {
    const CaretPlace before = caret_visibility(app);
    pages::on_pages_scrolled(app, m.viewport);
    if (before == CaretPlace::Visible && caret_visibility(app) != CaretPlace::Visible)
        app.pages.caret_before_scroll = app.editor.selection().caret;
    return Task::none();
}

Task on(App& app, const FitWidth&) {
    const float page_width = app.pages.paginated.page_width;
    const float fit = pages::fit_width_zoom(app.pages.viewport_width, page_width);
    if (!std::isfinite(fit))
        return Task::none();
    return pages::set_zoom(app, fit);
}
Task on(App& app, const ZoomBy& m) {
    return pages::set_zoom(app, m.factor * pages::page_geometry(app.pages).zoom);
}
Task on(App& app, const ZoomReset&) {
    return pages::set_zoom(app, 1.0f);
}

Task on(App& app, const ToggleRail&) {
    app.main.rail_visible = !app.main.rail_visible;
    return Task::none();
}
Task on(App& app, const SetRailTab& m) {
    app.main.rail_tab = m.tab;
    return Task::none();
}

Task on(App& app, const ToggleFocusMode&) {
    overlays::close_overlays(app);
    app.main.focus_mode = !app.main.focus_mode;
    if (app.main.focus_mode) {
        const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
        show_notice(app,
                    urdu ? "صرف صفحہ۔ Esc یا ⇧⌘F سے سب واپس آ جائے گا۔"
                         : "Just the page. Esc or ⇧⌘F brings everything back.",
                    NoticeKind::Success);
    }
    return Task::batch({Task::set_mode(app.main.focus_mode ? ui::WindowMode::Fullscreen
                                                           : ui::WindowMode::Windowed),
                        pages::scroll_caret_into_view(app)});
}

Task on(App& app, const ToggleTypewriter&) {
    app.main.typewriter = !app.main.typewriter;
    return pages::scroll_caret_into_view(app);
}

Task on(App& app, const ShowBoard&) {
    return toggle_board(app);
}

Task on(App& app, const HoverScene& m) {
    app.main.hovered_scene = m.scene;
    return Task::none();
}
Task on(App& app, const RailScrolled& m) {
    app.main.rail_scroll_y = m.viewport.offset.y;
    app.main.rail_viewport_height = m.viewport.bounds.height;
    return Task::none();
}
Task on(App& app, const BoardScrolled& m) {
    if (app.main.main_mode == BoardMode::Pages)
        return Task::none();
    app.main.board_scroll_y = m.viewport.offset.y;
    app.main.board_viewport_height = m.viewport.bounds.height;
    return Task::none();
}

Task on(App& app, const RailRowPressed& m) {
    app.main.scene_drag = SceneDrag{SceneDrag::Phase::Pressed, m.scene, std::nullopt, std::nullopt, false, false};
    return Task::none();
}
Task on(App& app, const BoardCardPressed& m) {
    app.main.scene_drag = SceneDrag{SceneDrag::Phase::Pressed, m.scene, std::nullopt, std::nullopt, true, false};
    return Task::none();
}

Task on(App& app, const RailPointerMoved& m) {
    auto& drag = app.main.scene_drag;
    if (!drag || drag->from_board)
        return Task::none();
    if (!drag->origin)
        drag->origin = m.point;
    if (std::abs(m.point.y - drag->origin->y) > drag_threshold)
        drag->moved = true;
    if (!drag->moved)
        return Task::none();
    const std::vector<float> heights = rail_row_heights(app);
    std::uint64_t target = heights.size();
    float top = rail_row_gap;
    for (std::uint64_t i = 0; i < heights.size(); ++i) {
        if (m.point.y < top + heights[i] / 2) {
            target = i;
            break;
        }
        top += heights[i] + rail_row_gap;
    }
    drag->phase = SceneDrag::Phase::Targeting;
    drag->target = target;
    return Task::none();
}

Task on(App& app, const BoardPointerMoved& m) {
    auto& drag = app.main.scene_drag;
    if (!drag || !drag->from_board)
        return Task::none();
    if (!drag->origin)
        drag->origin = m.point;
    if (std::hypot(m.point.x - drag->origin->x, m.point.y - drag->origin->y) > drag_threshold)
        drag->moved = true;
    if (!drag->moved)
        return Task::none();
    const auto scenes = std::uint64_t(std::count_if(
        app.editor.script().blocks.begin(), app.editor.script().blocks.end(),
        [](const core::Block& b) { return b.kind == core::BlockKind::SceneHeading; }));
    drag->phase = SceneDrag::Phase::Targeting;
    drag->target = board_drop_index(m.layout, m.point, scenes);
    return Task::none();
}

Task on(App& app, const PointerLeftList&) {
    if (auto& drag = app.main.scene_drag) {
        drag->phase = SceneDrag::Phase::Pressed;
        drag->target.reset();
    }
    return Task::none();
}

Task on(App& app, const DragEnded&) {
    app.pages.press.phase = pages::PressPhase::None;
    std::optional<SceneDrag> drag = std::move(app.main.scene_drag);
    app.main.scene_drag.reset();
    if (!drag)
        return Task::none();
    if (!drag->moved) {
        if (app.main.main_mode != BoardMode::Pages)
            return board_select_card(app, drag->source);
        return app.update(Message::GoToScene{drag->source});
    }
    if (drag->phase == SceneDrag::Phase::Targeting && drag->target) {
        const std::uint64_t before = app.editor.change_count();
        app.editor.move_scene_to(drag->source, *drag->target);
        if (app.editor.change_count() != before)
            pages::relayout_document(app);
    }
    return Task::none();
}

Task on(App& app, const OpenSceneFromBoard& m) {
    app.main.main_mode = BoardMode::Pages;
    return app.update(Message::GoToScene{m.scene});
}

} // namespace

Task handle(App& app, NavigationMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::navigation
