/*
 * Handles each navigation message with its own overload of `on`, picked by the visit in `handle`.
 * Handlers change the caret, scroll offset or view modes in the app state, then return a Task that
 * carries the change to the window. Those that scroll store the new offset first, so that the
 * pages drawn and the scroll task use the same value. Rail and board messages are passed on to the
 * panels.
 */
#include "navigation/messages.h"

#include "app/message.h"
#include "app/notices.h"
#include "app/state.h"
#include "panels/board_handlers.h"
#include "panels/rail_handlers.h"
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

// Where the caret's line lies relative to the viewport.
enum class CaretPlace : std::uint8_t { Above = 0, Below = 1, Visible = 2 };

// Compares the caret's line with the viewport in scroll coordinates. A line that is partly in view
// counts as visible, and so does a caret with no place in the layout, which keeps PagesScrolled
// from remembering it.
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

// The opposite of looking a scene up by number: the count of headings before `block`, or nothing
// when that block is no heading or lies past the end. With headings at blocks 0, 5 and 9, block 9
// gives 2 and block 6 gives nothing.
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

Task on(App& app, const GoToParagraph& m) {
    return pages::go_to_paragraph(app, m.block);
}
Task on(App& app, const JumpToParagraph& m) {
    overlays::close_overlays(app);
    return pages::go_to_paragraph(app, m.block);
}
Task on(App& app, const GoToPage& m) {
    // Capped before the cast, so a page number above INT32_MAX can't turn negative.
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
    // The caret has already moved by now. Without a laid-out position for the scene, the scroll
    // offset stays as it is.
    if (m.scene >= app.pages.scene_positions.size())
        return Task::none();
    // A heading less than 48 below the top would give a negative offset, so it stops at 0.
    app.pages.scroll_y = std::max(app.pages.scene_positions[m.scene] - heading_headroom, 0.0f);
    pages::render_visible_pages(app);
    return pages::scroll_pages_task(app.pages.scroll_y);
}

// Steps through the scenes set at one place, starting from the caret and wrapping round at the
// end. With scenes at blocks 4, 20 and 31, a caret in block 20 goes to 31, and one in block 31
// goes back to 4.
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
    // Places list block indexes while GoToScene takes a scene's ordinal, so the one is converted
    // to the other.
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
    // Taken before the scroll is applied, as the comparison below needs the caret's place under
    // the old offset.
    const CaretPlace before = caret_visibility(app);
    Task rescaled = pages::on_pages_scrolled(app, m.viewport);
    if (before == CaretPlace::Visible && caret_visibility(app) != CaretPlace::Visible)
        app.pages.caret_before_scroll = app.editor.selection().caret;
    return rescaled;
}

Task on(App& app, const FitWidth&) {
    const float page_width = app.pages.paginated.page_width;
    const float fit = pages::fit_width_zoom(app.pages.viewport_width, page_width);
    // An infinite or undefined fit leaves the zoom unchanged.
    if (!std::isfinite(fit))
        return Task::none();
    return pages::set_zoom(app, fit);
}
Task on(App& app, const ZoomBy& m) {
    // The factor works on the current zoom: at 1.5, a factor of 1.1 asks for 1.65.
    return pages::set_zoom(app, m.factor * pages::page_geometry(app.pages).zoom);
}
Task on(App& app, const ZoomReset&) {
    return pages::set_zoom(app, 1.0f);
}

Task on(App& app, const ToggleRail&) {
    app.main.rail_visible = !app.main.rail_visible;
    return Task::none();
}
// One page a frame: a key pressed meanwhile waits for one page's drawing at most.
Task on(App& app, const DrawPagesAhead&) {
    pages::draw_next_page_ahead(app.pages);
    return Task::none();
}
Task on(App& app, const ToggleFocusMode&) {
    overlays::close_overlays(app);
    app.main.focus_mode = !app.main.focus_mode;
    // The notice tells how to get back, so it is shown on entering and not on leaving.
    if (app.main.focus_mode) {
        show_notice(app,
                    [&](bool u) { return std::string(u ? "صرف صفحہ۔ Esc یا \u2066Ctrl Shift F\u2069 سے سب واپس آ جائے گا۔"
                         : "Just the page. Esc or Ctrl Shift F brings everything back."); },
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

// The rail's and the board's own messages belong to their panels.
Task on(App& app, const SetRailTab& m) { return panels::on_set_rail_tab(app, m); }
Task on(App& app, const HoverScene& m) { return panels::on_hover_scene(app, m); }
Task on(App& app, const RailScrolled& m) { return panels::on_rail_scrolled(app, m); }
Task on(App& app, const RailRowPressed& m) { return panels::on_rail_row_pressed(app, m); }
Task on(App& app, const RailPointerMoved& m) { return panels::on_rail_pointer_moved(app, m); }
Task on(App& app, const PointerLeftList& m) { return panels::on_pointer_left_list(app, m); }
Task on(App& app, const DragEnded& m) { return panels::on_drag_ended(app, m); }
Task on(App& app, const ShowBoard& m) { return panels::on_show_board(app, m); }
Task on(App& app, const BoardCardPressed& m) { return panels::on_card_pressed(app, m); }
Task on(App& app, const OpenSceneFromBoard& m) { return panels::on_open_card(app, m); }
Task on(App& app, const BoardPointerMoved& m) { return panels::on_board_pointer_moved(app, m); }
Task on(App& app, const BoardScrolled& m) { return panels::on_board_scrolled(app, m); }

} // namespace

// A message type added to the variant without an overload of `on` fails to compile here.
Task handle(App& app, NavigationMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::navigation
