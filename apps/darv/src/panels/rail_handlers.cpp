/*
 * Handles the rail's messages by writing to `app.main` and returning a task only where something
 * has to scroll or navigate. Scroll reports store the offset and viewport height that
 * `reveal_rail_row` later measures against, and `follow_current_scene` calls it when the current
 * scene differs from the one last followed. A drag lives in `scene_drag` from press to release:
 * pointer moves turn it from a click into a targeting drag, and `on_drag_ended` settles which it
 * was.
 */
#include "panels/rail_handlers.h"

#include "app/message.h"
#include "app/state.h"
#include "pages/app_pages.h"
#include "panels/board_handlers.h"
#include "panels/rail.h"
#include "panels/scene_list.h"

#include <algorithm>
#include <cmath>

namespace darv::app::panels {

Task on_set_rail_tab(App& app, const navigation::SetRailTab& m) {
    app.main.rail_tab = m.tab;
    return Task::none();
}

Task on_hover_scene(App& app, const navigation::HoverScene& m) {
    app.main.hovered_scene = m.scene;
    return Task::none();
}

Task on_rail_scrolled(App& app, const navigation::RailScrolled& m) {
    const ui::Viewport& v = m.viewport;
    const float maximum = v.content_bounds.height - v.bounds.height;
    // Content shorter than the view gives a negative maximum, raised to 0 here: 500 of content in
    // a 600 view yields 0, not -100.
    app.main.rail_scroll_y = std::min(std::max(maximum, 0.0f), v.offset.y);
    app.main.rail_viewport_height = v.bounds.height;
    // The writer scrolled the list (or it was laid out anew): it follows the place again only
    // once the place moves to another scene.
    app.main.rail_followed_scene = current_rail_scene(app);
    return Task::none();
}

Task reveal_rail_row(App& app, std::uint64_t ordinal) {
    const float height = app.main.rail_viewport_height;
    // Written as a negated comparison so that a height that is not a number stops here as well as
    // zero.
    if (!(height > 0))
        return Task::none();
    const RailRowSpan row = rail_row_span(rail_row_heights(app), ordinal);
    // A few pixels beyond the row, so that its neighbour's edge shows it is not the list's end.
    constexpr float room = 8;
    float y = app.main.rail_scroll_y;
    // With a view of 400 at offset 100, a row spanning 480 to 520 needs 528 visible but only 500
    // is, so the offset becomes 528 - 400 = 128.
    if (row.top - room < y)
        y = row.top - room;
    else if (row.bottom + room > y + height)
        y = row.bottom + room - height;
    else
        return Task::none();
    // Stored at once, so another reveal before the next scroll report starts from the new offset.
    // The first row's margin would otherwise give -8.
    app.main.rail_scroll_y = std::max(y, 0.0f);
    return Task::scroll_to(rail_scenes_id, ui::AbsoluteOffset{0, app.main.rail_scroll_y});
}

Task follow_current_scene(App& app) {
    // Returns before the followed scene is recorded, so a change of scene behind a hidden rail or
    // another tab is still acted on once the list shows.
    if (!app.main.rail_visible || !(app.main.rail_viewport_height > 0) ||
        app.main.rail_tab != RailTab::Scenes)
        return Task::none();
    const std::optional<std::uint64_t> scene = current_rail_scene(app);
    if (scene == app.main.rail_followed_scene)
        return Task::none();
    app.main.rail_followed_scene = scene;
    // While a row is dragged the list scrolls under the pointer, not after the place.
    if (!scene || app.main.scene_drag)
        return Task::none();
    return reveal_rail_row(app, *scene);
}

Task on_rail_row_pressed(App& app, const navigation::RailRowPressed& m) {
    app.main.scene_drag = SceneDrag{SceneDrag::Phase::Pressed, m.scene, std::nullopt, std::nullopt,
                                    false, false};
    return Task::none();
}

Task on_rail_pointer_moved(App& app, const navigation::RailPointerMoved& m) {
    auto& drag = app.main.scene_drag;
    if (!drag || drag->from_board)
        return Task::none();
    // The press brings no point, so the first move supplies the origin that travel is measured
    // from.
    if (!drag->origin)
        drag->origin = m.point;
    // Only vertical travel counts: a row dragged sideways is still a click.
    if (std::fabs(m.point.y - drag->origin->y) > 4)
        drag->moved = true;
    if (drag->moved) {
        drag->phase = SceneDrag::Phase::Targeting;
        drag->target = rail_drop_target(rail_row_heights(app), m.point.y);
    }
    return Task::none();
}

Task on_pointer_left_list(App& app, const navigation::PointerLeftList&) {
    if (auto& drag = app.main.scene_drag) {
        // `moved` is kept: a release outside the list is then neither a click nor a move, and the
        // next pointer move inside resumes targeting.
        drag->phase = SceneDrag::Phase::Pressed;
        drag->target.reset();
    }
    return Task::none();
}

Task on_drag_ended(App& app, const navigation::DragEnded&) {
    app.pages.press.phase = pages::PressPhase::None;
    if (!app.main.scene_drag)
        return Task::none();
    // Copied and cleared first, so the selection, navigation or move below runs with no drag in
    // progress.
    const SceneDrag drag = *app.main.scene_drag;
    app.main.scene_drag.reset();
    if (!drag.moved) {
        if (app.main.main_mode != BoardMode::Pages)
            return board_select_card(app, drag.source);
        return app.update(Message::GoToSceneOrdinal{drag.source});
    }
    if (drag.phase == SceneDrag::Phase::Targeting && drag.target) {
        const std::uint64_t count = app.editor.change_count();
        // Pages are laid out again only when the move succeeded and also raised an edit.
        if (app.editor.move_scene_to(drag.source, *drag.target) && app.editor.change_count() != count)
            pages::relayout_document(app);
    }
    return Task::none();
}

} // namespace darv::app::panels
