/*
 * Turns keys, pointer moves and scroll reports on the index-card board into changes of app state
 * plus scroll tasks. The editor's caret is what says which scene is current: key actions derive a
 * scene ordinal from it, work out a new one, and board_select_card moves the caret there and
 * scrolls the card into view. The main mode, column count, scroll position and viewport height in
 * `app.main` are shared by the handlers, and scroll reports keep the last three in step with what
 * is drawn. A card drag starts with a press and gets its drop target from later pointer moves.
 */
#include "panels/board_handlers.h"

#include "app/message.h"
#include "app/state.h"
#include "pages/app_pages.h"
#include "panels/board.h"
#include "panels/rail_handlers.h"

#include <algorithm>
#include <cmath>

namespace darv::app::panels {

namespace {

// Turns a zero-based scene ordinal into a block index. `seen` advances only on headings, because
// the kind is tested first; an ordinal past the last heading gives nullopt.
std::optional<std::size_t> nth_heading(const core::Script& script, std::uint64_t n) {
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < script.blocks.size(); ++i)
        if (script.blocks[i].kind == core::BlockKind::SceneHeading && seen++ == n)
            return i;
    return std::nullopt;
}

std::uint64_t heading_count(const core::Script& script) {
    return static_cast<std::uint64_t>(
        std::count_if(script.blocks.begin(), script.blocks.end(),
                      [](const core::Block& b) { return b.kind == core::BlockKind::SceneHeading; }));
}

// At least 1 even while no column count is known, since board_select_card divides by it.
std::uint64_t columns_of(const App& app) { return std::max<std::uint64_t>(app.main.board_columns, 1); }

// The board builds only the rows near `board_scroll_y`: it moves with the scroll asked for, so
// the frame drawn right after it has the cards the view scrolls to.
Task scroll_board(App& app, float y) {
    app.main.board_scroll_y = std::max(y, 0.0f);
    return Task::scroll_to(board_id, ui::AbsoluteOffset{0, std::max(y, 0.0f)});
}

} // namespace

// The ordinal of the last heading at or before the caret: with headings in blocks 0, 4 and 9 and
// the caret in block 6, the result is 1. A caret ahead of the first heading has no current scene.
std::optional<std::uint64_t> current_scene_ordinal(const editor::Editor& editor) {
    const core::Script& script = editor.script();
    if (script.blocks.empty())
        return std::nullopt;
    // A caret block past the end is taken as the last block, so the loop below stays within the
    // script.
    const std::size_t block = std::min(editor.selection().caret.block, script.blocks.size() - 1);
    std::optional<std::uint64_t> found;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i <= block; ++i)
        if (script.blocks[i].kind == core::BlockKind::SceneHeading)
            found = seen++;
    return found;
}

BoardKeyAction board_key_from_event(const ui::Key& key, ui::Modifiers modifiers, bool rtl) {
    using Kind = BoardKeyAction::Kind;
    if (modifiers.control())
        return {Kind::NotBoard};
    switch (key.as_named().value_or(ui::NamedKey::Unidentified)) {
    case ui::NamedKey::Enter: return {Kind::Open};
    // Arrows follow what is seen: right to left, the next card lies to the left, so the sign
    // flips.
    case ui::NamedKey::ArrowRight: return {Kind::Cards, rtl ? -1 : 1};
    case ui::NamedKey::ArrowLeft: return {Kind::Cards, rtl ? 1 : -1};
    case ui::NamedKey::ArrowDown: return {Kind::Rows, 1};
    case ui::NamedKey::ArrowUp: return {Kind::Rows, -1};
    case ui::NamedKey::Home: return {Kind::Edge, 0, false};
    case ui::NamedKey::End: return {Kind::Edge, 0, true};
    case ui::NamedKey::Escape: return {Kind::Leave};
    default: return {Kind::Ignore};
    }
}

Task board_key_action(App& app, BoardKeyAction action) {
    using Kind = BoardKeyAction::Kind;
    const std::uint64_t count = heading_count(app.editor.script());
    // Without cards only leaving works. Returning here also keeps `last` from being -1, which
    // would give the clamp below an upper bound under its lower one.
    if (count == 0)
        return action.kind == Kind::Leave ? toggle_board(app) : Task::none();
    const std::optional<std::uint64_t> cur = current_scene_ordinal(app.editor);
    const std::int64_t last = static_cast<std::int64_t>(count) - 1;
    switch (action.kind) {
    case Kind::Cards:
        if (!cur)
            return board_select_card(app, 0);
        // The sum is signed so that stepping back from card 0 clamps to 0 instead of wrapping
        // round.
        return board_select_card(
            app, static_cast<std::uint64_t>(std::clamp<std::int64_t>(
                     static_cast<std::int64_t>(*cur) + action.amount, 0, last)));
    case Kind::Rows: {
        if (!cur)
            return board_select_card(app, 0);
        // With 4 columns and 10 cards, down from card 7 gives 11, past the end, so card 9 is
        // selected; up from card 2 gives -2 and nothing moves.
        const std::int64_t next = static_cast<std::int64_t>(*cur) +
                                  static_cast<std::int64_t>(columns_of(app)) * action.amount;
        if (next >= 0 && next <= last)
            return board_select_card(app, static_cast<std::uint64_t>(next));
        return action.amount > 0 ? board_select_card(app, static_cast<std::uint64_t>(last))
                                 : Task::none();
    }
    case Kind::Edge: return board_select_card(app, action.last ? static_cast<std::uint64_t>(last) : 0);
    case Kind::Open: return app.update(Message::OpenCard{cur.value_or(0)});
    case Kind::Leave: return toggle_board(app);
    case Kind::Ignore:
    case Kind::NotBoard: return Task::none();
    }
    return Task::none();
}

Task board_select_card(App& app, std::uint64_t n) {
    const std::optional<std::size_t> heading = nth_heading(app.editor.script(), n);
    if (!heading)
        return Task::none();
    // The caret moves even while the pages are shown; the mode, the rail and the board scroll
    // change only when the board is open.
    app.editor.set_caret(*heading, 0, editor::SelectMode::Move);
    if (app.main.main_mode == BoardMode::Pages)
        return Task::none();
    app.main.main_mode = BoardMode::BoardWithCard;
    Task rail = reveal_rail_row(app, n);
    // Card 7 in 3 columns is in row 2, so its top is 2 * 208 + 8 = 424.
    const float y = static_cast<float>(n / columns_of(app)) * board_row_pitch + 8;
    Task board = Task::none();
    // Scrolls only if the card is not fully in view. For a top of 424, a viewport of 500 and
    // scroll 0, the bottom at 616 is hidden, so the scroll becomes 424 + 192 + 16 - 500 = 132. A
    // viewport height of 0 means not yet measured and skips the lower test.
    if (app.main.board_scroll_y > y)
        board = scroll_board(app, y - 8);
    else if (app.main.board_viewport_height > 0 &&
             y + card_height > app.main.board_scroll_y + app.main.board_viewport_height)
        board = scroll_board(app, y + card_height + 16 - app.main.board_viewport_height);
    return Task::batch({std::move(board), std::move(rail)});
}

Task toggle_board(App& app) {
    (void)app.update(Message::CloseOverlays{});
    app.document.compare_view.reset();
    app.main.report_open = false;
    app.completion.completions.reset();
    // The old mode picks the branch, but Pages is set first so that the calls made on leaving
    // already see the pages as the main area.
    const BoardMode old = app.main.main_mode;
    app.main.main_mode = BoardMode::Pages;
    switch (old) {
    case BoardMode::Board:
        pages::render_visible_pages(app);
        return pages::scroll_pages_task(app.pages.scroll_y);
    // A card was selected on the board, so the pages go to its scene rather than back to their
    // earlier scroll.
    case BoardMode::BoardWithCard:
        if (auto current = current_scene_ordinal(app.editor))
            return app.update(Message::GoToSceneOrdinal{*current});
        return pages::scroll_pages_task(app.pages.scroll_y);
    case BoardMode::Pages: break;
    }
    app.main.main_mode = BoardMode::Board;
    app.main.board_scroll_y = 0;
    // Zero until on_board_scrolled reports the real height.
    app.main.board_viewport_height = 0;
    const std::uint64_t columns =
        app.main.board_columns > 0 ? app.main.board_columns
                                   : board_geometry(app.pages.viewport_width, false).columns;
    if (auto current = current_scene_ordinal(app.editor)) {
        const float y = static_cast<float>(*current / std::max<std::uint64_t>(columns, 1)) *
                            board_row_pitch + 8;
        // Row 0 has y = 8 and opens at the top; row 1 has y = 216 and opens at 200, leaving 16 px
        // above the card.
        return scroll_board(app, y > card_height ? y - 16 : 0);
    }
    return scroll_board(app, 0);
}

Task on_show_board(App& app, const navigation::ShowBoard&) { return toggle_board(app); }

Task on_card_pressed(App& app, const navigation::BoardCardPressed& m) {
    // A press alone is not a drag: the first pointer move after it supplies the origin.
    app.main.scene_drag = SceneDrag{SceneDrag::Phase::Pressed, m.scene, std::nullopt, std::nullopt,
                                    true, false};
    return Task::none();
}

Task on_open_card(App& app, const navigation::OpenSceneFromBoard& m) {
    app.main.main_mode = BoardMode::Pages;
    return app.update(Message::GoToSceneOrdinal{m.scene});
}

Task on_board_pointer_moved(App& app, const navigation::BoardPointerMoved& m) {
    if (m.layout.columns > 0)
        app.main.board_columns = m.layout.columns;
    auto& drag = app.main.scene_drag;
    if (!drag || !drag->from_board)
        return Task::none();
    if (!drag->origin)
        drag->origin = m.point;
    // Once set, `moved` stays set, so coming back near the origin still updates the target. An
    // offset of (3, 3) is about 4.2 away and counts; (0, 4) does not.
    if (std::hypot(m.point.x - drag->origin->x, m.point.y - drag->origin->y) > 4)
        drag->moved = true;
    if (drag->moved) {
        drag->phase = SceneDrag::Phase::Targeting;
        drag->target = board_drop_index(m.layout, m.point.x, m.point.y,
                                        heading_count(app.editor.script()));
    }
    return Task::none();
}

Task on_board_scrolled(App& app, const navigation::BoardScrolled& m) {
    // A report arriving after the board was left must not overwrite its state.
    if (app.main.main_mode == BoardMode::Pages)
        return Task::none();
    const ui::Viewport& v = m.viewport;
    const float maximum = v.content_bounds.height - v.bounds.height;
    // Both old values are read before the assignments below replace them, as the comparison at the
    // end needs them.
    const float stretch_before = board_build_stretch_of(app.main.board_scroll_y);
    const float viewport_before = app.main.board_viewport_height;
    // Content of 1000 in a view of 600 caps an offset of 450 at 400; content shorter than the view
    // gives 0.
    app.main.board_scroll_y = std::min(std::max(maximum, 0.0f), v.offset.y);
    app.main.board_viewport_height = v.bounds.height;
    // The scroll area is as wide as the board's grid area, so its width gives the columns.
    app.main.board_columns = board_geometry(v.bounds.width, app.prefs.ui_language == UiLanguage::Urdu).columns;
    // The view reads the scroll only for the rows it builds: within one stretch and the same
    // room they are the same, and the scrollable has already moved the cards the tree holds.
    // (A scroll a handler asked for past the end, which the view stops at the end, shares its
    // stretch with the one reported only where the end does too.)
    app.view_kept = board_build_stretch_of(app.main.board_scroll_y) == stretch_before &&
                    app.main.board_viewport_height == viewport_before;
    return Task::none();
}

} // namespace darv::app::panels
