/*
 * Lays out, edits and draws a one-line text field that mixes left-to-right and right-to-left text.
 * Layout builds paragraphs for the value, the placeholder and any composition and keeps them in
 * the tree's `TextFieldState`, where hit testing and drawing read them, so layout has to run
 * first. Keys and input-method text work on an `EditBuffer` copy that `apply_edit` writes back,
 * publishing the new text to the owner, while mouse events store only the cursor and anchor.
 * Offsets are bytes into the value, and horizontal places combine an alignment offset with a
 * scroll that follows the caret.
 */
#include "field/text_field.h"

#include "kit/styles.h"
#include "kit/text.h"

#include <darv/core/lang.h>
#include <darv/core/text.h>
#include <darv/ui/operation.h>
#include <darv/ui/renderer.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace darv::app {

namespace {

using Clock = ui::Clock;

constexpr EditRules field_rules{true};

// The byte offset where grapheme `index` begins.
std::size_t byte_of_grapheme(std::string_view text, std::size_t index) {
    // An index past the last grapheme stops at the text's size. In "añb" with a two-byte ñ, index
    // 2 steps 0, 1, 3 and returns 3.
    std::size_t at = 0;
    for (std::size_t i = 0; i < index && at < text.size(); ++i)
        at = core::next_grapheme_boundary(text, at);
    return at;
}

// A one-line field shows a stored line break (a title page's two-line title) as a space: the
// same single byte, so every offset into the value still names the same place in the paragraph.
std::string on_one_line(const std::string& value) {
    std::string text = value;
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

FieldParagraph build_paragraph(ui::FontSystem& fonts, const std::string& value, const ui::Font& font,
                               float size, ui::LineHeight line_height,
                               std::optional<std::pair<std::size_t, std::size_t>> underline = {}) {
    const std::string text = on_one_line(value);
    std::vector<ui::StyledRun> runs;
    std::size_t at = 0;
    // The spans carry text but no offsets, so each run starts where the last one ended: spans of 4
    // and 6 bytes become runs 0 to 4 and 4 to 10.
    for (const ui::Span& span : script_spans(text, size, font)) {
        ui::StyledRun run;
        run.start = at;
        run.end = at + span.text.size();
        if (span.font)
            run.family = span.font->family;
        run.size = span.size;
        runs.push_back(run);
        at = run.end;
    }
    // If the spans do not add up to the whole text, the offsets cannot be relied on. The runs are
    // dropped and the paragraph falls back to the one font and size in the spec.
    if (at != text.size())
        runs.clear();
    // Added after that check, so the underline stays even when the font runs are dropped.
    if (underline) {
        ui::StyledRun run;
        run.start = underline->first;
        run.end = underline->second;
        run.underline = true;
        runs.push_back(run);
    }
    // The paragraph is laid out unwrapped, unbounded and start-aligned; `alignment_offset` places
    // it in the field afterwards.
    ui::TextSpec spec{text, font, size, line_height, ui::Wrapping::None, ui::unbounded,
                      ui::Alignment::Start};
    FieldParagraph p;
    p.paragraph = fonts.paragraph(spec, runs);
    p.lines = p.paragraph->visual_lines();
    for (const ui::VisualLine& line : p.lines)
        for (const ui::GlyphCluster& g : line.clusters)
            p.has_rtl = p.has_rtl || g.is_rtl();
    return p;
}

// The width is 0 for a paragraph that has not been built.
float paragraph_width(const FieldParagraph& p) {
    return p.paragraph ? p.paragraph->size().width : 0;
}

// Focus and the cursor by id; positions are counted in grapheme clusters.
class FieldTarget : public ui::Focusable, public ui::TextInputTarget {
public:
    FieldTarget(TextFieldState& state, const std::string& text, const std::string& placeholder)
        : m_state(state), m_text(text), m_placeholder(placeholder) {}

    bool is_focused() const override { return m_state.focus.has_value(); }
    void focus() override {
        m_state.focus = focus_at(Clock::now());
        place(m_text.size());
    }
    void unfocus() override { m_state.focus.reset(); }
    // The caret goes to the end with the anchor at 0. Empty text gets no anchor, so no empty
    // selection is left behind.
    void select_all() override {
        place(m_text.size());
        if (!m_text.empty())
            m_state.anchor = 0;
    }
    void move_cursor_to_front() override { place(0); }
    void move_cursor_to_end() override { place(m_text.size()); }
    void move_cursor_to(std::size_t position) override {
        place(byte_of_grapheme(m_text, position));
    }
    // `place` clears the anchor, so it has to run before the anchor is set. Equal ends leave a
    // plain caret.
    void select_range(std::size_t start, std::size_t end) override {
        place(byte_of_grapheme(m_text, end));
        if (start != end)
            m_state.anchor = byte_of_grapheme(m_text, start);
    }
    std::optional<std::string> text() const override {
        // An empty field answers with its placeholder, as `dump` does, so a caller cannot tell the
        // two apart from this text alone.
        return m_text.empty() ? m_placeholder : m_text;
    }

private:
    void place(std::size_t at) {
        m_state.cursor = at;
        m_state.anchor.reset();
    }

    TextFieldState& m_state;
    // The members are references, so a target must not outlive the `operate` call that builds it.
    const std::string& m_text;
    const std::string& m_placeholder;
};

} // namespace

FieldAlignment field_alignment_for(std::string_view text, bool urdu_interface) {
    switch (core::text_direction(text)) {
    case core::Direction::Rtl:
        return FieldAlignment::Right;
    case core::Direction::Ltr:
        return FieldAlignment::Left;
    default:
        // Text that is neither right-to-left nor left-to-right follows the interface language.
        return urdu_interface ? FieldAlignment::Right : FieldAlignment::Left;
    }
}

ui::Node TextField::layout(ui::Tree& tree, const ui::Limits& limits, ui::LayoutContext& context) {
    TextFieldState& state = tree.state_as<TextFieldState>();
    m_default_size = context.default_text_size;
    const float s = text_size(context.default_text_size);
    const float line = m_line_height.to_absolute(s);
    ui::Padding pad = m_padding.fit(limits.max());
    ui::Limits own = limits.width(m_width);
    float outer = own.resolve(m_width, ui::Length::shrink(), {0, 0}).width;
    float area_w = std::max(0.0f, outer - pad.horizontal());
    // The text area is one line high, held between the limits less the padding. A 20 px line with
    // 10 px of padding and a minimum of 40 is raised to 30, which makes the node 40 high.
    float area_h = std::clamp(line, std::max(0.0f, limits.min().height - pad.vertical()),
                              std::max(0.0f, limits.max().height - pad.vertical()));
    state.alignment = m_alignment;
    state.value = build_paragraph(context.fonts, m_text, m_font, s, m_line_height);
    state.placeholder = build_paragraph(context.fonts, m_placeholder, m_font, s, m_line_height);
    // Cleared on each layout, so a composition that has ended leaves no paragraph for `draw` to
    // pick up.
    state.composed = {};
    if (state.focus && state.preedit && !state.preedit->text.empty()) {
        // The composition sits at the caret, as in the text area.
        const std::size_t at = buffer(state).cursor;
        // The composition is spliced into a copy and `m_text` stays as it is until the commit.
        // With "abcd", the caret at 2 and "xy" being composed, the paragraph reads "abxycd",
        // underlined from 2 to 4.
        std::string composed = m_text.substr(0, at) + state.preedit->text + m_text.substr(at);
        state.composed = build_paragraph(context.fonts, composed, m_font, s, m_line_height,
                                         std::pair{at, at + state.preedit->text.size()});
    }
    ui::Node area(ui::Size{area_w, area_h});
    area.move_to({pad.left, pad.top});
    std::vector<ui::Node> kids;
    kids.push_back(std::move(area));
    // The only child is the text area without its padding; events and drawing take their area from
    // it.
    return ui::Node(ui::Size{area_w + pad.horizontal(), area_h + pad.vertical()}, std::move(kids));
}

float TextField::alignment_offset(const FieldParagraph& p, float area_width) const {
    // Nastaliq letters reach past the logical extent at the line's ends (the keshida of an
    // initial گ runs right); the text moves in by that much so its ink keeps clear of the border.
    const ui::Padding ink = p.paragraph ? p.paragraph->ink_overflow() : ui::Padding{};
    float t = paragraph_width(p);
    if (m_alignment == FieldAlignment::Right)
        t += ink.right;
    else if (m_alignment == FieldAlignment::Left)
        t += ink.left;
    const float lead = m_alignment == FieldAlignment::Left ? ink.left : 0;
    // Text too wide for the area keeps its starting edge in place. Right-aligned text of 130 in an
    // area of 100 gets -30, so its right end meets the area's right edge, and other text starts at
    // `lead`. The scroll then brings the caret into view.
    if (t > area_width)
        return m_alignment == FieldAlignment::Right ? area_width - t : lead;
    switch (m_alignment) {
    case FieldAlignment::Left:
        return lead;
    case FieldAlignment::Center:
        return (area_width - t) / 2;
    case FieldAlignment::Right:
        return area_width - t;
    }
    return 0;
}

CaretMeasure TextField::caret_of(const TextFieldState& state, float area_width,
                                 std::size_t byte) const {
    // Carets are measured on the value's paragraph, never on the composed one, because the byte is
    // an offset into `m_text`.
    return measure_caret_at_byte(state.value.lines, m_text, paragraph_width(state.value),
                                 area_width, byte, m_alignment);
}

// The state is kept in the tree apart from the text, so its cursor and anchor may lie beyond a
// shorter value. The copy is clamped before use and the state itself is not written.
EditBuffer TextField::buffer(const TextFieldState& state) const {
    EditBuffer b{m_text, state.cursor, state.anchor};
    clamp_buffer(b);
    return b;
}

std::size_t TextField::hit(const TextFieldState& state, const ui::Rectangle& area, float x,
                           bool single_click) const {
    float target = x - area.x - alignment_offset(state.value, area.width);
    // Left of left-to-right text is its start; left of right-to-left text is its end, so
    // the shortcut is kept for left-to-right paragraphs only.
    if (single_click && target <= 0 && !state.value.has_rtl)
        return 0;
    if (!state.value.paragraph || m_text.empty())
        return 0;
    // Adds back the scroll that `draw` takes off, so a click on scrolled text finds the glyph
    // under the pointer.
    float scroll = state.focus ? caret_of(state, area.width, buffer(state).cursor).scroll : 0;
    std::size_t byte = state.value.paragraph->hit_test({target + scroll, area.height / 2});
    // The hit is lowered to a grapheme boundary, so the caret cannot land inside a cluster. The
    // paragraph's offsets fit `m_text` because `on_one_line` keeps each byte's place.
    return floor_grapheme(m_text, std::min(byte, m_text.size()));
}

void TextField::apply_edit(TextFieldState& state, EditBuffer edited, ui::Shell& shell) {
    // Compared before the state is overwritten, as afterwards the two would always match.
    const bool moved = edited.cursor != state.cursor || edited.anchor != state.anchor;
    state.cursor = edited.cursor;
    state.anchor = edited.anchor;
    if (edited.text != m_text) {
        // The field takes the new text at once, so a further event before the owner rebuilds it
        // edits the current value. `m_on_input` must be set on this path; `handle_key` and the
        // commit branch turn text changes away without it.
        m_text = std::move(edited.text);
        if (state.focus)
            state.focus->updated_at = shell.now();
        shell.publish(m_on_input(m_text));
        shell.invalidate_layout();
        shell.request_redraw();
    } else if (moved) {
        if (state.focus)
            state.focus->updated_at = shell.now();
        shell.request_redraw();
    }
}

ui::Status TextField::handle_key(TextFieldState& state, const ui::KeyPressed& key,
                                 ui::Shell& shell) {
    const std::optional<KeyEdit::Value> edit =
        key_edit(key, KeyRules{true, m_alignment == FieldAlignment::Right, m_urdu_keys});
    if (!edit)
        return ui::Status::Ignored;
    // Without an owner for its text the field is read-only: it selects and copies, no more.
    if (!m_on_input && changes_text(*edit))
        return ui::Status::Ignored;
    EditBuffer b = buffer(state);
    // The visitor returns a status when the key is fully dealt with, and nothing when the changed
    // buffer still has to go through `apply_edit`.
    const std::optional<ui::Status> done = std::visit(
        [&](const auto& e) -> std::optional<ui::Status> {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, KeyEdit::Move>) {
                edit_move(b, e.motion, e.extend, std::nullopt, field_rules);
            } else if constexpr (std::is_same_v<E, KeyEdit::SelectAll>) {
                edit_select_all(b);
            } else if constexpr (std::is_same_v<E, KeyEdit::Copy>) {
                if (edit_selection(b))
                    shell.clipboard().write(edit_selected_text(b));
            } else if constexpr (std::is_same_v<E, KeyEdit::Cut>) {
                // Cutting with nothing selected copies nothing and deletes nothing.
                if (edit_selection(b)) {
                    // The text is copied first, because the deletion removes the selection it is
                    // read from.
                    shell.clipboard().write(edit_selected_text(b));
                    edit_delete_forward(b, false);
                }
            } else if constexpr (std::is_same_v<E, KeyEdit::Paste>) {
                // An empty clipboard changes nothing: the selection stays.
                const std::string text = state.paste.read(shell, e.repeat, field_rules);
                if (!text.empty())
                    edit_insert(b, text);
            } else if constexpr (std::is_same_v<E, KeyEdit::Insert>) {
                edit_insert(b, e.text);
            } else if constexpr (std::is_same_v<E, KeyEdit::NewLine> ||
                                 std::is_same_v<E, KeyEdit::Submit>) {
                // Without a submit message Enter stays unhandled, and the field reports it as
                // ignored.
                if (!m_on_submit)
                    return ui::Status::Ignored;
                shell.publish(*m_on_submit);
                return ui::Status::Captured;
            } else if constexpr (std::is_same_v<E, KeyEdit::DeleteBackward>) {
                edit_delete_backward(b, e.word);
            } else if constexpr (std::is_same_v<E, KeyEdit::DeleteForward>) {
                edit_delete_forward(b, e.word);
            } else {
                // The remaining kind of edit gives up the focus. Ending the drag as well keeps
                // later pointer moves from going on with the selection.
                state.focus.reset();
                state.drag = TextFieldState::Drag::None;
                state.modifiers = {};
                shell.request_redraw();
                return ui::Status::Captured;
            }
            return std::nullopt;
        },
        *edit);
    if (done)
        return *done;
    apply_edit(state, std::move(b), shell);
    return ui::Status::Captured;
}

ui::Status TextField::on_event(ui::Tree& tree, const ui::Event& event, const ui::Node& node,
                               const ui::Cursor& cursor, ui::Shell& shell) {
    TextFieldState& state = tree.state_as<TextFieldState>();
    const ui::Rectangle area = node.children.empty() ? node.bounds : node.children[0].bounds;
    if (ui::is_mouse_event(event))
        track_hover(state.hovered, cursor.is_over(node.bounds), shell);

    if (const auto* press = std::get_if<ui::ButtonPressed>(&event)) {
        if (press->button != ui::MouseButton::Left)
            return ui::Status::Ignored;
        auto at = cursor.position_over(node.bounds);
        // A press outside drops the focus but is reported as ignored, because the field has not
        // used it.
        if (!at) {
            if (state.focus) {
                state.focus.reset();
                shell.request_redraw();
            }
            return ui::Status::Ignored;
        }
        const ui::Instant now = shell.now();
        // Focus is set before `hit` is called, since `hit` counts the scroll only for a focused
        // field.
        state.focus = focus_at(now);
        const ClickKind kind = next_click_kind(state.last_click, *at, now);
        EditBuffer b = buffer(state);
        switch (kind) {
        case ClickKind::Single:
            // Shift with a click extends the selection to it.
            edit_place(b, hit(state, area, at->x, true), state.modifiers.shift());
            state.drag = TextFieldState::Drag::Select;
            break;
        case ClickKind::Double:
            // The origin is kept so that a drag after the double click grows the selection by
            // whole words from this place.
            state.drag_origin = hit(state, area, at->x, false);
            edit_select_word(b, state.drag_origin);
            state.drag = TextFieldState::Drag::SelectWords;
            break;
        case ClickKind::Triple:
            edit_select_line(b, b.cursor, field_rules);
            state.drag = TextFieldState::Drag::None;
            break;
        }
        state.cursor = b.cursor;
        state.anchor = b.anchor;
        // Stored only after `next_click_kind` has compared this press with the one before it.
        state.last_click = FieldClick{*at, now, kind};
        shell.request_redraw();
        return ui::Status::Captured;
    }
    if (std::holds_alternative<ui::CursorMoved>(event)) {
        if (state.drag == TextFieldState::Drag::None)
            return ui::Status::Ignored;
        // The position is taken without a bounds check, so a drag goes on selecting after the
        // pointer leaves the field.
        auto at = cursor.position();
        if (!at)
            return ui::Status::Ignored;
        const std::size_t index = hit(state, area, at->x, false);
        EditBuffer b = buffer(state);
        if (state.drag == TextFieldState::Drag::Select)
            edit_place(b, index, true);
        else
            edit_select_words(b, state.drag_origin, index);
        if (state.focus)
            state.focus->updated_at = shell.now();
        // The redraw test comes before the assignments, which would hide the difference. Moves
        // within the same grapheme ask for no redraw.
        if (b.cursor != state.cursor || b.anchor != state.anchor)
            shell.request_redraw();
        state.cursor = b.cursor;
        state.anchor = b.anchor;
        return ui::Status::Captured;
    }
    if (ui::is_left_release(event)) {
        // The drag ends wherever the button is let go, and the release itself is left unclaimed.
        state.drag = TextFieldState::Drag::None;
        return ui::Status::Ignored;
    }
    if (const auto* key = std::get_if<ui::KeyPressed>(&event)) {
        if (!state.focus)
            return ui::Status::Ignored;
        return handle_key(state, *key, shell);
    }
    if (const auto* mods = std::get_if<ui::ModifiersChanged>(&event)) {
        // Kept for later presses, where shift decides whether a click extends the selection.
        state.modifiers = mods->modifiers;
        return ui::Status::Ignored;
    }
    if (std::optional<ui::Status> shared =
            on_focus_or_composition(event, state.focus, state.preedit, shell))
        return *shared;
    if (const auto* commit = std::get_if<ui::ImeCommit>(&event)) {
        if (!state.focus || !m_on_input)
            return ui::Status::Ignored;
        // The composition is dropped before its final text goes in, so the next layout does not
        // show it a second time beside the inserted text.
        state.preedit.reset();
        // What the input method sends goes in as a paste does: printable characters only.
        const std::string text = paste_text(commit->text, field_rules);
        if (!text.empty()) {
            EditBuffer b = buffer(state);
            edit_insert(b, text);
            apply_edit(state, std::move(b), shell);
        }
        return ui::Status::Captured;
    }
    if (const auto* redraw = std::get_if<ui::RedrawRequested>(&event)) {
        if (!state.focus || !state.focus->window_focused)
            return ui::Status::Ignored;
        const EditBuffer b = buffer(state);
        // The next blink is asked for only without a selection, since `draw` shows no caret while
        // text is selected.
        if (!edit_selection(b)) {
            state.focus->now = redraw->now;
            shell.request_redraw_at(next_blink(*state.focus, redraw->now));
        }
        CaretMeasure m = caret_of(state, area.width, b.cursor);
        // This is the place where `draw` puts the caret, so the input method's window follows it.
        // With the area at 10, a caret at 130.5, a scroll of 40 and no alignment offset, x is 140
        // - 40 = 100.
        float x = std::floor(area.x + m.x) - m.scroll + alignment_offset(state.value, area.width);
        request_caret_input_method(shell, ui::Rectangle{x, area.y, 1, area.height},
                                   state.preedit);
        return ui::Status::Ignored;
    }
    return ui::Status::Ignored;
}

void TextField::draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::DrawContext& context,
                     const ui::Node& node, const ui::Cursor& cursor) const {
    const TextFieldState& state = tree.state_as<TextFieldState>();
    const ui::Rectangle area = node.children.empty() ? node.bounds : node.children[0].bounds;
    // A missing input callback is tested first, so a read-only field looks disabled even while it
    // has the focus.
    ui::InputStatus status = !m_on_input     ? ui::InputStatus::Disabled
                             : state.focus   ? ui::InputStatus::Focused
                             : cursor.is_over(node.bounds) ? ui::InputStatus::Hovered
                                                           : ui::InputStatus::Active;
    ui::TextInputStyle style = m_style ? m_style(context.theme, status)
                                       : style_text_input(context.theme, status);
    renderer.fill_quad(node.bounds, ui::Quad{style.background, style.border, {}});

    // Without the window's focus no caret or selection is drawn, and `offset` stays 0, so the text
    // returns to its unscrolled place.
    const bool shown = state.focus && state.focus->window_focused;
    const bool composing = state.preedit && !state.preedit->text.empty();
    // The composition is drawn in place, at the caret, inside a paragraph of its own.
    float offset = 0;
    std::optional<ui::Rectangle> caret;
    std::vector<ui::Rectangle> selection;
    const float value_offset = alignment_offset(state.value, area.width);
    if (shown) {
        const EditBuffer b = buffer(state);
        if (std::optional<TextRange> sel = edit_selection(b)) {
            // The scroll follows the end of the selection that moves, so extending it past the
            // edge keeps that end in view.
            offset = caret_of(state, area.width, b.cursor).scroll;
            // A selection over mixed Urdu and Latin text is several stretches on screen: one
            // rectangle per visual run of the selected glyphs, as the text area draws it.
            // (A stored line break shows as a space of the same byte, so offsets still agree.)
            const bool laid_out =
                state.value.paragraph && state.value.paragraph->text().size() == m_text.size();
            if (laid_out) {
                for (const ui::Rectangle& r :
                     area_selection_rects(state.value.lines, TextPoint{0, sel->start},
                                          TextPoint{0, sel->end}))
                    selection.push_back(ui::Rectangle{area.x + r.x, area.y, r.width, area.height});
            } else {
                // Without a matching paragraph the selection is a single rectangle between its two
                // carets. In right-to-left text the later byte lies further left, hence the
                // minimum and the absolute width.
                float xl = caret_of(state, area.width, sel->start).x;
                float xr = caret_of(state, area.width, sel->end).x;
                selection.push_back(ui::Rectangle{area.x + std::min(xl, xr), area.y,
                                                  std::abs(xr - xl), area.height});
            }
        } else {
            CaretMeasure m = caret_of(state, area.width, b.cursor);
            offset = m.scroll;
            if (m_on_input && caret_visible(*state.focus))
                caret = ui::Rectangle{std::floor(area.x + m.x), area.y, 1, area.height};
        }
    }
    // The composition is tested first, so composing in an empty field replaces the placeholder.
    const FieldParagraph& para = composing && state.composed.paragraph ? state.composed
                                 : m_text.empty()                          ? state.placeholder
                                                                           : state.value;
    // Nastaliq ink rises above and falls below the line box: the clip grows by it.
    ui::Padding ink = para.paragraph ? para.paragraph->ink_overflow() : ui::Padding{};
    // The clip grows by the ink but stops at the field's bounds. With the area 10 below the
    // field's top and 14 of ink above, it starts at the field's top and gains 10 in height, not
    // 14.
    ui::Rectangle clip{area.x, std::max(node.bounds.y, area.y - ink.top), area.width,
                       area.height + std::min(ink.top, area.y - node.bounds.y) +
                           std::min(ink.bottom, node.bounds.y + node.bounds.height - area.y -
                                                    area.height)};
    renderer.push_clip(clip);
    // Selection and caret were measured from the value's own left edge, so they take the value's
    // alignment offset less the scroll.
    const float shift = value_offset - offset;
    // Selection and caret are filled before the paragraph is drawn, so the glyphs lie on top of
    // them.
    for (ui::Rectangle r : selection) {
        r.x += shift;
        renderer.fill_quad(r, ui::Quad{style.selection, {}, {}});
    }
    if (caret) {
        ui::Rectangle r = *caret;
        r.x += shift;
        renderer.fill_quad(r, ui::Quad{style.value, {}, {}});
    }
    if (para.paragraph) {
        float x = area.x + alignment_offset(para, area.width) - offset;
        // The paragraph is centred vertically; one taller than the area starts above it, where the
        // enlarged clip leaves it room.
        float y = area.y + (area.height - para.paragraph->size().height) / 2;
        // `para` is bound to one of the state's own paragraphs rather than a copy, so comparing
        // addresses tells whether the placeholder is being drawn.
        renderer.draw_paragraph(*para.paragraph, {x, y},
                                &para == &state.placeholder ? style.placeholder : style.value);
    }
    renderer.pop_clip();
}

void TextField::operate(ui::Tree& tree, const ui::Node&, ui::Operation& operation) {
    TextFieldState& state = tree.state_as<TextFieldState>();
    // One target serves both roles, so focus and cursor operations act on the same state.
    FieldTarget target(state, m_text, m_placeholder);
    operation.focusable(target, m_id);
    operation.text_input(target, m_id);
}

ui::Interaction TextField::mouse_interaction(const ui::Tree&, const ui::Node& node,
                                             const ui::Cursor& cursor) const {
    if (!cursor.is_over(node.bounds))
        return ui::Interaction::None;
    // A read-only field shows the idle pointer, although its text can still be selected.
    return m_on_input ? ui::Interaction::Text : ui::Interaction::Idle;
}

void TextField::dump(const ui::Tree& tree, const ui::Node&, ui::DumpNode& out) const {
    const TextFieldState& state = tree.state_as<TextFieldState>();
    out.id = m_id.value_or("");
    out.text = m_text.empty() ? m_placeholder : m_text;
    // The reported font belongs to the paragraph whose text is reported, or to the placeholder's
    // when the value has no paragraph yet.
    if (state.value.paragraph && !m_text.empty())
        out.font = state.value.paragraph->first_face();
    else if (state.placeholder.paragraph)
        out.font = state.placeholder.paragraph->first_face();
}

} // namespace darv::app
