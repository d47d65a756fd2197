/*
 * Joins the page view's own functions to the App: a wrapper hands over `app.pages` with the editor
 * or typesetter, and an offset that comes back becomes a scroll task for the "pages" column. The
 * paths that replace the layout also record which editor and which change count it shows. The next
 * relayout reads that record to learn which blocks were replaced since, so a layout put in place
 * without it would mislead the following one. The screen at the end goes the other way, turning
 * presses and scrolls on the pages into messages.
 */
#include "pages/app_pages.h"

#include "app/state.h"
#include "editing/refresh.h"
#include "pages/page_images.h"
#include "pages/pages_view.h"
#include "pages/scrolling.h"
#include "pages/view_inputs.h"

#include <darv/core/stats.h>
#include <darv/core/text.h>

#include <chrono>

namespace darv::app::pages {

Task scroll_pages_task(float y) {
    // A negative offset and one that is not a number both fail `y > 0`, so both scroll to the top.
    return Task::scroll_to(pages_id, ui::AbsoluteOffset{0, y > 0 ? y : 0.0f});
}

Task scroll_pages_task(std::optional<float> y) {
    return y ? scroll_pages_task(*y) : Task::none();
}

void render_visible_pages(App& app) {
    render_visible_pages(app.pages);
}

namespace {

// Notes which editor state the pages now show.
void stamp_pages(App& app) {
    app.pages.paginated_editor = app.editor.serial();
    app.pages.paginated_change = app.editor.change_count();
}

} // namespace

void relayout_document(App& app) {
    // A count of another editor (another document) says nothing of this one's blocks.
    std::optional<core::ReplacedBlocks> replaced;
    // With another editor's serial `replaced` stays empty: the view then repaginates without a
    // known edit range and measures every scene heading again, instead of following those outside
    // the edit.
    if (app.pages.paginated_editor == app.editor.serial()) {
        replaced = app.editor.blocks_replaced_since(app.pages.paginated_change);
    }
    relayout_document(app.pages, app.typesetter, app.editor.script(), replaced,
                      replaced ? &script_index(app).headings : nullptr);
    // Stamped only after the layout, because the query above needs the change count of the pages
    // still held.
    stamp_pages(app);
}

// Lays the whole script out anew, taking nothing over from the previous pages, and marks every
// band of every page for drawing.
void repaginate(App& app) {
    repaginate(app.pages, app.typesetter, app.editor.script());
    stamp_pages(app);
}

// `pages` must belong to the script as the editor holds it at this moment, since the stamp says so
// and the next relayout counts replaced blocks from it. The rasters come after the assignment
// because they size the slots by the new page count.
void adopt_pagination(App& app, layout::PaginatedScript pages) {
    app.pages.paginated = std::move(pages);
    stamp_pages(app);
    invalidate_page_rasters(app);
}

void invalidate_page_rasters(App& app) {
    invalidate_page_rasters(app.pages, app.editor.script());
}

Task scroll_caret_into_view(App& app) {
    return scroll_pages_task(scroll_caret_into_view(app.pages, app.editor, app.main.typewriter));
}

Task centre_caret_line(App& app) {
    return scroll_pages_task(centre_caret_line(app.pages, app.editor));
}

Task go_to_paragraph(App& app, std::uint64_t block) {
    app.document.compare_view.reset();
    // A block past the end moves nothing, though the comparison view has already been closed.
    if (block >= app.editor.script().blocks.size())
        return Task::none();
    app.editor.set_caret(block, 0, editor::SelectMode::Move);
    app.completion.completions.reset();
    render_visible_pages(app);
    // The first task puts the column back at its stored offset and the second brings the caret's
    // line into view if that needs a scroll.
    Task here = scroll_pages_task(app.pages.scroll_y);
    return Task::batch({std::move(here), scroll_caret_into_view(app)});
}

Task go_to_page(App& app, std::int32_t number) {
    return scroll_pages_task(go_to_page(app.pages, app.editor, number));
}

// Finds the first character whose name matches in upper case and selects its next cue after the
// caret's block, wrapping to the first one. With cues in blocks 4, 9 and 15, a caret in 9 goes to
// 15 and a caret in 15 goes to 4. The scan stops at the first larger index, so it relies on the
// cues being in ascending order.
Task step_to_character_cue(App& app, std::string_view name) {
    std::string wanted = core::to_upper(name);
    editor::CharacterList characters = app.editor.character_stats();
    if (!characters)
        return Task::none();
    const core::CharacterStat* found = nullptr;
    for (const core::CharacterStat& c : *characters)
        if (core::to_upper(c.name) == wanted) {
            found = &c;
            break;
        }
    if (!found || found->cues.empty())
        return Task::none();
    std::size_t caret = app.editor.selection().caret.block;
    std::size_t target = found->cues.front();
    for (std::size_t b : found->cues)
        if (b > caret) {
            target = b;
            break;
        }
    // The change count and selection are taken before the selection moves, as the refresh is given
    // the state from before the step.
    std::uint64_t count = app.editor.change_count();
    editor::Selection before = app.editor.selection();
    app.editor.set_selection(editor::TextPos{target, 0},
                             editor::TextPos{target, app.editor.script().blocks[target].text.size()});
    return editing::refresh_after_edit(app, count, before);
}

Task close_compare_view(App& app) {
    // Without an open comparison no task is made, so the column is not scrolled needlessly.
    if (!app.document.compare_view)
        return Task::none();
    app.document.compare_view.reset();
    render_visible_pages(app);
    return scroll_pages_task(app.pages.scroll_y);
}

Task leave_report(App& app) {
    if (!app.main.report_open)
        return Task::none();
    app.main.report_open = false;
    render_visible_pages(app);
    return scroll_pages_task(app.pages.scroll_y);
}

Task page_caret(App& app, editor::VerticalDirection direction, editor::SelectMode mode) {
    std::optional<float> moved = page_caret(app.pages, app.editor, direction, mode);
    // No offset means nothing to scroll to, and the completion list then stays as it is.
    if (!moved)
        return Task::none();
    app.completion.completions.reset();
    Task scroll = scroll_pages_task(*moved);
    return Task::batch({std::move(scroll), scroll_caret_into_view(app)});
}

namespace {

// The caret's rectangle on its page, in points: the place a change of zoom keeps while it shows.
std::optional<layout::CaretRect> caret_place(const App& app) {
    const editor::TextPos caret = app.editor.selection().caret;
    return layout::find_caret_rect(app.pages.paginated, caret.block, caret.byte);
}

} // namespace

Task on_pages_scrolled(App& app, const ui::Viewport& v) {
    // The caret's rectangle is measured in points, so the one value serves both the zoom before
    // and the zoom after the new width.
    return scroll_pages_task(store_viewport(app.pages, v.offset.y, v.bounds.width,
                                            v.bounds.height, v.content_bounds.height,
                                            app.editor.script(), caret_place(app)));
}

Task set_zoom(App& app, float zoom) {
    return scroll_pages_task(set_zoom(app.pages, zoom, app.editor.script(), caret_place(app)));
}

bool caret_hiding_overlay_open(const App& app) {
    const Overlays& o = app.overlays;
    // Besides the overlays proper, a scene note or profile being targeted in the side panel also
    // counts.
    return o.command_query || o.versions_panel || o.title_page_open || o.export_panel_open ||
           o.shortcuts_open || o.new_script_open || o.rename || app.side.scene_note_target ||
           app.side.profile_target;
}

ui::Element pages_screen(const App& app) {
    CaretConditions caret;
    caret.window_focused = app.input.window_focused;
    caret.overlay_open = caret_hiding_overlay_open(app);
    caret.find_in_use = app.find.open && app.find.focused;
    caret.blink_shown = app.input.caret_shown;
    caret.idle_a_minute = ui::Clock::now() - app.input.last_activity >= std::chrono::seconds(60);
    // Static, so the empty list outlives this call just as the matches held in the App do.
    static const std::vector<editor::FindMatch> no_matches;
    PagesViewInput in = page_view_input(app.pages, app.editor, caret,
                                        app.find.open ? app.find.matches : no_matches,
                                        app.main.typewriter);
    // The view passes back a `std::any`, so each branch wraps its result in a Message rather than
    // returning the bare alternative.
    in.overlay_message = [](const OverlayEvent& event) -> std::any {
        return std::visit(
            [](const auto& e) -> std::any {
                using E = std::decay_t<decltype(e)>;
                // Only counts of 2 and 3 have messages of their own; a fourth quick press is sent
                // as a plain click.
                if constexpr (std::is_same_v<E, PagePressed>) {
                    input::PagePoint point{e.page, e.point.x, e.point.y};
                    if (e.count == 2)
                        return Message(Message::PageDoubleClick{point});
                    if (e.count == 3)
                        return Message(Message::PageTripleClick{point});
                    return Message(Message::PageClick{point});
                } else if constexpr (std::is_same_v<E, PageDragged>) {
                    return Message(Message::PageDrag{{e.page, e.point.x, e.point.y}});
                } else if constexpr (std::is_same_v<E, NoteMarkerPressed>) {
                    return Message(Message::EditSceneNote{e.block});
                } else if constexpr (std::is_same_v<E, CommentMarkerPressed>) {
                    return Message(Message::ShowComments{e.block});
                } else {
                    // Takes whatever event kind is left, so a new kind with a `block` member would
                    // land here without a compile error.
                    return Message(Message::ShowAlternates{e.block});
                }
            },
            event);
    };
    in.scroll_message = [](const ui::Viewport& v) -> std::any {
        return Message(Message::PagesScrolled{v});
    };
    return pages_view(std::move(in));
}

} // namespace darv::app::pages
