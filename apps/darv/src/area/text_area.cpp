/*
 * Lays out, draws and handles events for a multi-line text area whose content belongs to its
 * owner. Edits are not made here: events become actions published through the edit callback, and
 * the new content comes back with a later layout. The state kept in the tree holds the blocks,
 * scroll, focus and composition; layout splits the text into blocks, keeps the layouts that still
 * fit and lays out those near the view, and events and drawing read the same blocks. Offsets come
 * in two kinds, bytes of the content and bytes of the shown text, which has the composition
 * inserted at the cursor.
 */
#include "area/text_area.h"

#include "area/area_edit.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "text_input/text_edit.h"

#include <darv/ui/operation.h>
#include <darv/ui/renderer.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace darv::app {

namespace {

using area::AreaBlock;
using area::block_at_y;
using area::block_of;
using area::script_run_styles;
using panels::AreaAction;
using panels::AreaMotion;

AreaAction action_of(AreaAction::Value value, std::optional<std::size_t> at = std::nullopt) {
    return AreaAction{std::move(value), at};
}

} // namespace

float TextArea::text_size(const ui::LayoutContext& context) const {
    return m_size.value_or(context.default_text_size);
}

// Reads the size that layout() resolves, so layout() has to set it before it or any helper asks
// for a line's height.
float TextArea::line_pixels() const { return m_line_height.to_absolute(m_resolved_size); }

// Rebuilds the blocks for the present text, composition and settings. Layouts move over from the
// old blocks where they match, and the rest start with an estimated height until lay_out_block
// reaches them.
void TextArea::split_text(AreaState& state, ui::FontSystem& fonts, float width) const {
    // Kept because lay_out_block is also reached from events, which bring no layout context with
    // them.
    state.fonts = &fonts;
    std::string shown = m_content.text;
    std::optional<std::pair<std::size_t, std::string>> composed;
    // The composition goes into a copy, not into the content. With "abcd", the cursor at 2 and
    // "XY" being composed, the shown text is "abXYcd" and `composed` is {2, "XY"}.
    if (state.focus && state.preedit && !state.preedit->text.empty()) {
        const std::size_t at = std::min(m_content.cursor, shown.size());
        composed = std::pair{at, state.preedit->text};
        shown.insert(at, state.preedit->text);
    }
    const area::AreaLayoutKey key{width, m_resolved_size, m_line_height, m_font.value_or(inter()),
                                  m_wrapping};
    std::vector<AreaBlock> old;
    // With a changed key `old` stays empty, so nothing below can take over a layout made for
    // another width, size, font or wrapping.
    if (state.key && *state.key == key)
        old = std::move(state.blocks);
    state.key = key;
    // The composition is compared as well as the text, since the same bytes may be composed in one
    // frame and committed in the next, and only the first are underlined.
    if (!old.empty() && shown == state.shown && composed == state.composed) {
        state.blocks = std::move(old);
        return;
    }

    std::vector<AreaBlock> blocks = area::split_blocks(shown, m_wrapping == ui::Wrapping::None);
    for (AreaBlock& b : blocks) {
        // Cuts the composition to the part that falls in this block and counts it from the block's
        // start. A composition over bytes 8 to 14 with blocks 0 to 10 and 11 to 20 gives {8, 10}
        // in the first and {0, 3} in the second.
        if (composed) {
            const std::size_t from = composed->first;
            const std::size_t to = from + composed->second.size();
            if (from < b.end && to > b.start)
                b.preedit =
                    std::pair{std::max(from, b.start) - b.start, std::min(to, b.end) - b.start};
        }
    }

    // An edit changes the blocks it touched; those before and after it keep their layouts.
    auto same = [](const AreaBlock& a, const AreaBlock& b) {
        return a.text == b.text && a.preedit == b.preedit;
    };
    // Moves only what depends on the block's own text. Its start, end and first line stay those of
    // the new split, since an edit further up may have shifted them. A block that was not laid out
    // hands over its estimated height and no paragraph.
    auto adopt = [](AreaBlock& to, AreaBlock& from) {
        to.paragraph = std::move(from.paragraph);
        to.lines = std::move(from.lines);
        to.height = from.height;
    };
    std::size_t front = 0;
    while (front < old.size() && front < blocks.size() && same(old[front], blocks[front])) {
        adopt(blocks[front], old[front]);
        ++front;
    }
    std::size_t back = 0;
    // Both limits leave out the blocks matched from the front, so none is taken twice. When two
    // blocks "a", "a" become three, the front loop takes both old ones, this loop takes none, and
    // the third block is laid out afresh.
    while (back < old.size() - front && back < blocks.size() - front &&
           same(old[old.size() - 1 - back], blocks[blocks.size() - 1 - back])) {
        adopt(blocks[blocks.size() - 1 - back], old[old.size() - 1 - back]);
        ++back;
    }
    for (std::size_t i = front; i + back < blocks.size(); ++i)
        blocks[i].height = area::estimated_height(blocks[i].text, key);
    state.blocks = std::move(blocks);
    state.shown = std::move(shown);
    state.composed = std::move(composed);
    // Comes last because stacking needs the height of each block, adopted or estimated.
    state.text_height = area::place_blocks(state.blocks);
}

// Returns true only if this call did the work. lay_out_around uses that to decide on another pass,
// and the event code to ask for a new layout.
bool TextArea::lay_out_block(AreaState& state, std::size_t index) const {
    if (index >= state.blocks.size() || !state.fonts || !state.key)
        return false;
    AreaBlock& b = state.blocks[index];
    if (b.laid_out())
        return false;
    const float height = area::lay_out_block(b, *state.fonts, *state.key);
    // If a block guessed at 40 comes out at 60, the delta is 20: the blocks after it move down by
    // 20 and the text grows by 20. With the block's top at 30 and the scroll at 100, the scroll
    // becomes 120.
    const float delta = height - b.height;
    if (delta == 0)
        return true;
    // A block reaching above the view that turns out taller or shorter than guessed moves
    // the view with it, so what is seen below it stays put.
    if (b.top < state.scroll)
        state.scroll = std::max(0.0f, state.scroll + delta);
    b.height = height;
    // The tops of later blocks are sums of the heights above them, so they have to follow before
    // anything looks a block up by its y.
    for (std::size_t i = index + 1; i < state.blocks.size(); ++i)
        state.blocks[i].top += delta;
    state.text_height += delta;
    return true;
}

// Lays out the blocks that meet a view of `box_height`, with a margin, and returns whether any
// block was newly laid out. It works from the present scroll, or from where the caret is about to
// bring it.
bool TextArea::lay_out_around(AreaState& state, float box_height) const {
    if (state.blocks.empty())
        return false;
    // The first block names the face in dumps; the caret's is needed to keep it in view.
    bool changed = lay_out_block(state, 0);
    // Joined with |= and not ||, which would skip the call once `changed` is true.
    changed |= lay_out_block(state, block_of(state.blocks, caret_byte(state)));
    // What the next frame shows: an area may first scroll its caret into view. Events
    // that scroll further lay out what they bring into view themselves, so a few lines of
    // margin, for the ink of tall letters, are enough.
    const float margin = 4 * line_pixels();
    // Laying out a block can replace a guessed height, which moves the blocks below it and perhaps
    // the scroll, so other blocks may come into range. The loop repeats until a pass finds nothing
    // to do, and it ends because a block is laid out only once.
    for (bool pass = true; pass;) {
        pass = false;
        // A local copy that foresees what keep_caret_in_view will do at the next redraw. With the
        // caret at y 500, lines of 20 and a box of 200, a scroll of 0 is taken as 320, and the
        // blocks there are prepared.
        float scroll = state.scroll;
        if (follows_caret(state)) {
            const float y = caret_point(state).y;
            if (y < scroll)
                scroll = y;
            else if (y + line_pixels() > scroll + box_height)
                scroll = y + line_pixels() - box_height;
        }
        for (std::size_t i = block_at_y(state.blocks, std::max(scroll - margin, 0.0f));
             i < state.blocks.size() && state.blocks[i].top < scroll + box_height + margin; ++i)
            pass |= lay_out_block(state, i);
        changed |= pass;
    }
    return changed;
}

// The width is settled first, because wrapping depends on it and the text's height on wrapping.
// The height then takes two rounds, since it depends on blocks that are laid out only once the
// height of the view is roughly known.
ui::Node TextArea::layout(ui::Tree& tree, const ui::Limits& limits, ui::LayoutContext& context) {
    AreaState& state = tree.state_as<AreaState>();
    // Has to precede line_pixels() and split_text(), which both read it.
    m_resolved_size = text_size(context);
    const float line = line_pixels();
    const ui::Padding pad = m_padding.fit(limits.max());
    const ui::Limits own = limits.width(m_width);
    const float outer_w = own.resolve(m_width, ui::Length::shrink(), {limits.max().width, 0}).width;
    const float text_w = std::max(0.0f, outer_w - pad.horizontal());
    split_text(state, context.fonts, text_w);
    if (!m_placeholder.empty()) {
        ui::TextSpec spec{m_placeholder, m_font.value_or(inter()), m_resolved_size,
                          m_line_height, m_wrapping, text_w, ui::Alignment::Start};
        state.placeholder = context.fonts.paragraph(
            spec, script_run_styles(m_placeholder, spec.font, m_resolved_size));
    } else {
        state.placeholder.reset();
    }
    const bool shrink = m_height.kind() == ui::Length::shrink().kind();
    // The tallest the text box may get. It turns negative when the padding alone exceeds the room,
    // hence the max with 0 where it is used.
    const float most = std::min(m_max_height, limits.max().height - pad.vertical());
    auto outer_height = [&](float text_h) {
        float outer_h = 0;
        if (shrink) {
            // The lower bound is cut to `most` because std::clamp needs its bounds in order. With
            // a minimum of 60 and room for 40, the box is 40 high.
            outer_h = std::clamp(text_h, std::min(m_min_height, most), std::max(most, 0.0f)) +
                      pad.vertical();
        } else {
            outer_h =
                limits.height(m_height).resolve(m_width, m_height, {outer_w, text_h}).height;
            outer_h = std::clamp(outer_h, std::min(m_min_height, m_max_height), m_max_height);
        }
        // The limits from the parent come last, so they win over the area's own minimum and
        // maximum.
        return std::clamp(outer_h, limits.min().height, limits.max().height);
    };
    // Only the blocks near the view are laid out; a shrinking area may grow to its most.
    const float guess =
        shrink ? std::max(most, 0.0f)
               : std::max(0.0f, outer_height(state.text_height) - pad.vertical());
    // First round, with a guessed view height: real heights replace estimates before the area's
    // own height is worked out from them.
    lay_out_around(state, guess);
    // Empty text still takes up one line.
    float text_h = std::max(state.text_height, line);
    float outer_h = outer_height(text_h);
    float box_h = std::max(0.0f, outer_h - pad.vertical());
    // Text that became shorter, or a box that became taller, can leave the scroll past the end.
    state.scroll = std::clamp(state.scroll, 0.0f, std::max(0.0f, text_h - box_h));
    // Second round, with the real box and the corrected scroll. If it lays out more blocks the
    // text's height may have changed, so the sizes and the scroll bound are worked out again.
    if (lay_out_around(state, box_h)) {
        text_h = std::max(state.text_height, line);
        outer_h = outer_height(text_h);
        box_h = std::max(0.0f, outer_h - pad.vertical());
        state.scroll = std::clamp(state.scroll, 0.0f, std::max(0.0f, text_h - box_h));
    }
    // The only child is the text box inside the padding. Events and drawing take its bounds as the
    // origin of the text.
    ui::Node box(ui::Size{text_w, box_h});
    box.move_to({pad.left, pad.top});
    std::vector<ui::Node> kids;
    kids.push_back(std::move(box));
    return ui::Node(ui::Size{outer_w, outer_h}, std::move(kids));
}

// Turns a point measured from the text box's corner into a byte of the content, laying out the
// block it hits if need be. Empty content gives 0 even while something is being composed into it.
std::size_t TextArea::offset_at(AreaState& state, ui::Point local) const {
    if (state.blocks.empty() || m_content.text.empty())
        return 0;
    // From here y counts from the top of the text. A point above that top is treated as being on
    // it, since the hit test takes no negative y.
    const float y = std::max(local.y + state.scroll, 0.0f);
    const std::size_t index = block_at_y(state.blocks, y);
    // A point far outside the view may reach a block no layout has needed yet.
    lay_out_block(state, index);
    std::size_t at = area::blocks_hit_test(state.blocks, {local.x, y});
    // While composing, offsets past the composition belong to the text after it.
    if (state.composed) {
        const auto& [start, text] = *state.composed;
        // Maps a shown byte back to a content byte. With "XY" composed at 2 in "abcd", shown byte
        // 5 becomes 3, while 3 and 4, inside the composition and at its end, both become 2.
        if (at > start)
            at = at >= start + text.size() ? at - text.size() : start;
    }
    return std::min(at, m_content.text.size());
}

// The caret's byte in the shown text, which is the offset the blocks understand. While composing
// it sits after the composition: cursor 2 with "XY" composed gives 4.
std::size_t TextArea::caret_byte(const AreaState& state) const {
    std::size_t cursor = std::min(m_content.cursor, m_content.text.size());
    if (state.composed)
        cursor += state.composed->second.size();
    return cursor;
}

// The y counts from the top of the text, not of the view, so callers that draw or report the caret
// take the scroll off.
ui::Point TextArea::caret_point(const AreaState& state) const {
    return area::blocks_caret_point(state.blocks, caret_byte(state),
                                    state.key ? state.key->width : 0, m_rtl);
}

std::size_t TextArea::vertical_target(AreaState& state, bool down, float lines) const {
    const ui::Point p = caret_point(state);
    const float line = line_pixels();
    // Aims at the middle of the target line, away from the borders between lines. With lines of 20
    // and the caret's top at 40, one line down gives 70, the middle of the line from 60 to 80; one
    // line up from the first gives -10 and so the text's start.
    const float y = p.y + line / 2 + (down ? 1 : -1) * line * lines;
    const float bottom = state.blocks.empty() ? line : state.text_height;
    if (y < 0)
        return 0;
    if (y >= bottom)
        return m_content.text.size();
    // offset_at adds the scroll again, so it is taken off here.
    return offset_at(state, {p.x, y - state.scroll});
}

// What the view was last adjusted for. The text's length is part of it because deleting forward
// changes the text without moving the caret. The scroll is left out, so scrolling alone does not
// count as a change.
AreaState::Followed TextArea::followed_now(const AreaState& state) const {
    return {caret_byte(state), m_content.anchor, state.shown.size(),
            state.key ? state.key->width : 0};
}

bool TextArea::follows_caret(const AreaState& state) const {
    // An empty `followed` differs from any value, so an area that has just taken focus scrolls to
    // its caret at the next redraw.
    return state.focus && state.followed != followed_now(state);
}

void TextArea::keep_caret_in_view(AreaState& state, float view_height) const {
    const ui::Point p = caret_point(state);
    const float line = line_pixels();
    if (p.y < state.scroll)
        state.scroll = p.y;
    else if (p.y + line > state.scroll + view_height)
        state.scroll = p.y + line - view_height;
}

// Publishes the action and leaves `m_content` as it is, so code after a send still sees the old
// text. It calls m_on_edit without a test, because on_event returns early when there is none.
void TextArea::send(AreaState& state, ui::Shell& shell, AreaAction action) {
    if (state.focus)
        state.focus->updated_at = shell.now();
    shell.publish(m_on_edit(std::move(action)));
    shell.request_redraw();
}

// Needs a focused area: the copy branch uses `state.focus` without a test, and on_event checks it
// before calling.
ui::Status TextArea::handle_key(AreaState& state, const ui::KeyPressed& key,
                                const ui::Rectangle& box, ui::Shell& shell) {
    // An area that reads right to left takes the arrows as a right-aligned field does.
    const std::optional<KeyEdit::Value> edit = key_edit(key, KeyRules{false, m_rtl, m_urdu_keys});
    if (!edit)
        return ui::Status::Ignored;
    auto sent = [&](AreaAction action) {
        send(state, shell, std::move(action));
        return ui::Status::Captured;
    };
    // Only whole lines count, and at least one: a box of 210 with lines of 20 pages by 10, and a
    // box lower than a line still moves by 1.
    const float page_lines = std::max(1.0f, std::floor(box.height / line_pixels()));
    return std::visit(
        [&](const auto& e) -> ui::Status {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, KeyEdit::Move>) {
                // Up, down and the page keys go where the layout puts them.
                std::optional<std::size_t> at;
                if (e.motion == TextMotion::Up || e.motion == TextMotion::Down)
                    at = vertical_target(state, e.motion == TextMotion::Down, 1);
                else if (e.motion == TextMotion::PageUp || e.motion == TextMotion::PageDown)
                    at = vertical_target(state, e.motion == TextMotion::PageDown, page_lines);
                // For the other motions `at` is empty, and the edit model finds the target from
                // the text alone.
                return sent(e.extend ? action_of(AreaAction::Extend{e.motion}, at)
                                     : action_of(AreaAction::Move{e.motion}, at));
            } else if constexpr (std::is_same_v<E, KeyEdit::SelectAll>) {
                return sent(action_of(AreaAction::SelectAll{}));
            } else if constexpr (std::is_same_v<E, KeyEdit::Copy>) {
                // Without a selection the clipboard keeps what it held.
                if (area::area_selection(m_content))
                    shell.clipboard().write(area::area_selected_text(m_content));
                state.focus->updated_at = shell.now();
                return ui::Status::Captured;
            } else if constexpr (std::is_same_v<E, KeyEdit::Cut>) {
                // Cutting with nothing selected copies nothing and deletes nothing.
                if (!area::area_selection(m_content))
                    return ui::Status::Captured;
                // The clipboard is written from the present content before the deletion is
                // published.
                shell.clipboard().write(area::area_selected_text(m_content));
                return sent(action_of(AreaAction::DeleteForward{}));
            } else if constexpr (std::is_same_v<E, KeyEdit::Paste>) {
                // An empty clipboard, or one holding no text, changes nothing.
                std::string text = state.paste.read(shell, e.repeat, EditRules{});
                if (text.empty())
                    return ui::Status::Captured;
                return sent(action_of(AreaAction::Paste{std::move(text)}));
            } else if constexpr (std::is_same_v<E, KeyEdit::Insert>) {
                return sent(action_of(AreaAction::Insert{e.text}));
            } else if constexpr (std::is_same_v<E, KeyEdit::NewLine> ||
                                 std::is_same_v<E, KeyEdit::Submit>) {
                // A submit key breaks the line here, just as a new line does.
                return sent(action_of(AreaAction::NewLine{}));
            } else if constexpr (std::is_same_v<E, KeyEdit::DeleteBackward>) {
                return sent(action_of(AreaAction::DeleteBackward{e.word}));
            } else if constexpr (std::is_same_v<E, KeyEdit::DeleteForward>) {
                return sent(action_of(AreaAction::DeleteForward{e.word}));
            } else {
                // The remaining case gives up the focus. That is why on_event tests `state.focus`
                // again after handle_key returns.
                state.focus.reset();
                state.drag.reset();
                shell.request_redraw();
                return ui::Status::Captured;
            }
        },
        *edit);
}

ui::Status TextArea::on_event(ui::Tree& tree, const ui::Event& event, const ui::Node& node,
                              const ui::Cursor& cursor, ui::Shell& shell) {
    AreaState& state = tree.state_as<AreaState>();
    // Hit tests far from the view lay out blocks of their own; the area's height follows.
    struct HeightWatch {
        const AreaState& state;
        ui::Shell& shell;
        float before;
        // Done in a destructor so that the comparison runs on each return path below.
        ~HeightWatch() {
            if (state.text_height != before)
                shell.invalidate_layout();
        }
    } watch{state, shell, state.text_height};
    const ui::Rectangle box = node.children.empty() ? node.bounds : node.children[0].bounds;
    // Comes before the test for an owner, so a disabled area tracks the pointer as well.
    if (ui::is_mouse_event(event))
        track_hover(state.hovered, cursor.is_over(node.bounds), shell);
    // Without an owner to apply its edits the area is disabled and takes no events.
    if (!m_on_edit)
        return ui::Status::Ignored;

    if (const auto* press = std::get_if<ui::ButtonPressed>(&event)) {
        if (press->button != ui::MouseButton::Left)
            return ui::Status::Ignored;
        std::optional<ui::Point> at = cursor.position_over(node.bounds);
        if (!at) {
            // A press elsewhere takes the focus away but is left unhandled, so that whatever was
            // pressed can still react to it.
            if (state.focus) {
                state.focus.reset();
                shell.request_redraw();
            }
            return ui::Status::Ignored;
        }
        const ui::Instant now = shell.now();
        if (!state.focus)
            state.focus = focus_at(now);
        // Compares with the previous click, so it has to run before `last_click` is overwritten.
        const ClickKind kind = next_click_kind(state.last_click, *at, now);
        state.last_click = FieldClick{*at, now, kind};
        state.drag = kind;
        state.focus->updated_at = now;
        const ui::Point local{at->x - box.x, at->y - box.y};
        // The offset is found here, where the blocks are at hand, and travels with the action;
        // apply_area_action needs no layout.
        const std::size_t offset = offset_at(state, local);
        // Remembers where a double click began, as the fixed end of a drag by words; other clicks
        // clear it.
        state.word_origin = kind == ClickKind::Double ? std::optional(offset) : std::nullopt;
        // Shift with a click extends the selection to it.
        AreaAction action = action_of(
            kind == ClickKind::Single && state.modifiers.shift()
                ? AreaAction::Value{AreaAction::Drag{local}}
            : kind == ClickKind::Single ? AreaAction::Value{AreaAction::Click{local}}
            : kind == ClickKind::Double ? AreaAction::Value{AreaAction::DoubleClick{local}}
                                        : AreaAction::Value{AreaAction::TripleClick{local}},
            offset);
        send(state, shell, std::move(action));
        return ui::Status::Captured;
    }
    if (std::holds_alternative<ui::CursorMoved>(event)) {
        // A drag after a single click moves the caret end; after a double click it selects
        // whole words.
        if (state.drag != ClickKind::Single && state.drag != ClickKind::Double)
            return ui::Status::Ignored;
        std::optional<ui::Point> at = cursor.position();
        if (!at)
            return ui::Status::Ignored;
        const ui::Point local{at->x - box.x, at->y - box.y};
        const std::optional<std::size_t> words =
            state.drag == ClickKind::Double ? state.word_origin : std::nullopt;
        AreaAction action = action_of(AreaAction::Drag{local, words}, offset_at(state, local));
        // Pointer moves that stay over the same byte publish nothing.
        if (!words && action.at == m_content.cursor)
            return ui::Status::Captured;
        if (words) {
            // Only a move onto another word changes the selection.
            AreaContent after = m_content;
            // Tried on a copy to see whether the selection would differ; the owner still makes the
            // real change.
            area::apply_area_action(after, action);
            if (after == m_content)
                return ui::Status::Captured;
        }
        send(state, shell, std::move(action));
        return ui::Status::Captured;
    }
    // Ends the drag wherever the pointer is, and leaves the release to others too.
    if (ui::is_left_release(event)) {
        state.drag.reset();
        return ui::Status::Ignored;
    }
    if (const auto* wheel = std::get_if<ui::WheelScrolled>(&event)) {
        if (!cursor.is_over(node.bounds))
            return ui::Status::Ignored;
        const float dy = wheel->delta.y;
        // A notch scrolls four lines; touchpad pixels gather until a whole line is reached.
        float lines = wheel->delta.unit == ui::ScrollDelta::Unit::Lines
                          ? -std::copysign(std::max(4 * std::abs(dy), 1.0f), dy)
                          : -dy / 4;
        // Has to be tested apart, because in line units the formula above turns a dy of 0 into a
        // whole line.
        if (dy == 0)
            return ui::Status::Ignored;
        // Touchpad deltas of -6 give 1.5 lines each: the first event scrolls 1 line and keeps 0.5,
        // the second makes 2.0 and scrolls 2.
        lines += state.scroll_fraction;
        const float whole = std::trunc(lines);
        state.scroll_fraction = lines - whole;
        if (whole == 0)
            return ui::Status::Captured;
        const float before = state.scroll;
        // The lower bound of the maximum is 0, so text shorter than the box does not scroll.
        state.scroll = std::clamp(state.scroll + whole * line_pixels(), 0.0f,
                                  std::max(0.0f, state.text_height - box.height));
        if (state.scroll != before) {
            // The blocks coming into view are laid out before the frame that shows them.
            if (lay_out_around(state, box.height))
                shell.invalidate_layout();
            shell.request_redraw();
        }
        return ui::Status::Captured;
    }
    if (const auto* key = std::get_if<ui::KeyPressed>(&event)) {
        if (!state.focus)
            return ui::Status::Ignored;
        ui::Status status = handle_key(state, *key, box, shell);
        if (status == ui::Status::Captured && state.focus)
            state.focus->updated_at = shell.now();
        return status;
    }
    if (const auto* mods = std::get_if<ui::ModifiersChanged>(&event)) {
        // Kept whether or not the area has focus, since a press reads shift from here and may be
        // what gives the focus.
        state.modifiers = mods->modifiers;
        return ui::Status::Ignored;
    }
    if (std::optional<ui::Status> shared =
            on_focus_or_composition(event, state.focus, state.preedit, shell))
        return *shared;
    if (const auto* commit = std::get_if<ui::ImeCommit>(&event)) {
        if (!state.focus)
            return ui::Status::Ignored;
        // Cleared before the commit is sent. Otherwise the next split would show the composition
        // beside the same text arriving in the content.
        state.preedit.reset();
        std::string text = area::area_paste_text(commit->text);
        if (!text.empty())
            send(state, shell, action_of(AreaAction::Paste{std::move(text)}));
        return ui::Status::Captured;
    }
    if (const auto* redraw = std::get_if<ui::RedrawRequested>(&event)) {
        if (!state.focus) {
            // Forgetting the followed caret makes the view go to it again when focus returns.
            state.followed.reset();
            return ui::Status::Ignored;
        }
        state.focus->now = redraw->now;
        // Only an edit, a move or a new width brings the caret back: a focused area scrolled
        // by the wheel stays where the wheel put it.
        if (follows_caret(state)) {
            keep_caret_in_view(state, box.height);
            // Recorded after the scroll was adjusted, so later redraws leave the view alone until
            // one of the recorded values changes.
            state.followed = followed_now(state);
        }
        if (lay_out_around(state, box.height))
            shell.invalidate_layout();
        if (state.focus->window_focused)
            shell.request_redraw_at(next_blink(*state.focus, redraw->now));
        // Read after the blocks were laid out, since that can move both the caret and the scroll.
        const ui::Point p = caret_point(state);
        request_caret_input_method(
            shell, ui::Rectangle{box.x + p.x, box.y + p.y - state.scroll, 1, line_pixels()},
            state.preedit);
        return ui::Status::Ignored;
    }
    return ui::Status::Ignored;
}

// Works on const state and so lays nothing out; a block that is not laid out yet is skipped.
void TextArea::draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::DrawContext& context,
                    const ui::Node& node, const ui::Cursor& cursor) const {
    const AreaState& state = tree.state_as<AreaState>();
    const ui::Rectangle box = node.children.empty() ? node.bounds : node.children[0].bounds;
    const ui::InputStatus status = !m_on_edit       ? ui::InputStatus::Disabled
                                   : state.focus    ? ui::InputStatus::Focused
                                   : cursor.is_over(node.bounds) ? ui::InputStatus::Hovered
                                                                 : ui::InputStatus::Active;
    const ui::TextEditorStyle style = m_style ? m_style(context.theme, status)
                                              : style_text_editor(context.theme, status);
    renderer.fill_quad(node.bounds, ui::Quad{style.background, style.border, {}});
    renderer.push_clip(box);
    // Where the top of the whole text falls, above the box once scrolled. Block and caret
    // positions are added to it.
    const float top = box.y - state.scroll;
    // The placeholder gives way as soon as a composition starts, although the content is still
    // empty.
    if (m_content.text.empty() && !state.composed && state.placeholder) {
        const float width = state.placeholder->size().width;
        const float x = m_rtl ? box.x + std::max(box.width - width, 0.0f) : box.x;
        renderer.draw_paragraph(*state.placeholder, {x, box.y}, style.placeholder);
    } else {
        // The blocks near the view; a margin of lines keeps in the ink that tall Nastaliq
        // letters send past their own line boxes.
        const float margin = 2 * line_pixels();
        const float from = state.scroll - margin;
        const float to = state.scroll + box.height + margin;
        // Filled before the paragraphs, so the text is drawn over the selection. Dereferencing the
        // anchor relies on a selection existing only when there is one.
        if (state.focus && area::area_selection(m_content))
            for (ui::Rectangle r : area::blocks_selection_rects(
                     state.blocks, m_content.text, m_content.cursor, *m_content.anchor, from, to)) {
                r.x += box.x;
                r.y += top;
                renderer.fill_quad(r, ui::Quad{style.selection, {}, {}});
            }
        // Near the top `from` is negative, while the block lookup starts at 0.
        for (std::size_t i = block_at_y(state.blocks, std::max(from, 0.0f));
             i < state.blocks.size() && state.blocks[i].top < to; ++i) {
            const AreaBlock& b = state.blocks[i];
            if (b.laid_out())
                renderer.draw_paragraph(*b.paragraph,
                                        {box.x + b.paragraph->origin_x(), top + b.top},
                                        style.value);
        }
    }
    // A selection hides the caret, and so does a window without focus. Inside that, the blink
    // decides.
    if (state.focus && state.focus->window_focused && !area::area_selection(m_content)) {
        if (caret_visible(*state.focus)) {
            const ui::Point p = caret_point(state);
            renderer.fill_quad(ui::Rectangle{std::floor(box.x + p.x), top + p.y, 1, line_pixels()},
                               ui::Quad{style.value, {}, {}});
        }
    }
    renderer.pop_clip();
}

namespace {

// Focus by id, and the shown text for whoever reads the area by id. The cursor operations do
// nothing: the content, cursor included, is the App's, changed only by the area's actions.
class AreaTarget : public ui::Focusable, public ui::TextInputTarget {
public:
    // Holds references to the area's state and strings, so it must not outlive the operate() call
    // that makes it.
    AreaTarget(AreaState& state, const std::string& text, const std::string& placeholder)
        : m_state(state), m_text(text), m_placeholder(placeholder) {}
    bool is_focused() const override { return m_state.focus.has_value(); }
    // No shell is at hand here to give the time, so the clock is read directly.
    void focus() override { m_state.focus = focus_at(ui::Clock::now()); }
    void unfocus() override { m_state.focus.reset(); }
    void select_all() override {}
    void move_cursor_to_front() override {}
    void move_cursor_to_end() override {}
    void move_cursor_to(std::size_t) override {}
    std::optional<std::string> text() const override {
        return m_text.empty() ? m_placeholder : m_text;
    }

private:
    AreaState& m_state;
    const std::string& m_text;
    const std::string& m_placeholder;
};

} // namespace

// One target serves both roles, registered under the same id, so an operation can focus the area
// or read its text.
void TextArea::operate(ui::Tree& tree, const ui::Node&, ui::Operation& operation) {
    AreaState& state = tree.state_as<AreaState>();
    AreaTarget target(state, m_content.text, m_placeholder);
    operation.focusable(target, m_id);
    operation.text_input(target, m_id);
}

ui::Interaction TextArea::mouse_interaction(const ui::Tree&, const ui::Node& node,
                                            const ui::Cursor& cursor) const {
    if (!cursor.is_over(node.bounds))
        return ui::Interaction::None;
    return m_on_edit ? ui::Interaction::Text : ui::Interaction::NotAllowed;
}

void TextArea::dump(const ui::Tree& tree, const ui::Node&, ui::DumpNode& out) const {
    const AreaState& state = tree.state_as<AreaState>();
    out.id = m_id.value_or("");
    out.text = m_content.text.empty() ? m_placeholder : m_content.text;
    if (!m_content.text.empty()) {
        // The face of the first run, wherever the first line with text lies.
        for (const AreaBlock& b : state.blocks)
            if (b.laid_out() && !(out.font = b.paragraph->first_face()).empty())
                break;
    } else if (state.placeholder)
        out.font = state.placeholder->first_face();
}

// Gives the area its owner's callback. With one set the area counts as enabled: on_event, draw and
// mouse_interaction all test for it.
TextArea area_set_on_edit(TextArea area, std::function<std::any(panels::AreaAction)> on_edit) {
    area.on_edit([f = std::move(on_edit)](panels::AreaAction a) { return f(std::move(a)); });
    return area;
}

} // namespace darv::app
