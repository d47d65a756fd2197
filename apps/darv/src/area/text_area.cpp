#include "area/text_area.h"

#include "area/area_edit.h"
#include "kit/styles.h"
#include "kit/text.h"

#include <darv/ui/operation.h>
#include <darv/ui/renderer.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace darv::app {

namespace {

using panels::AreaAction;
using panels::AreaMotion;

AreaAction action_of(AreaAction::Value value, std::optional<std::size_t> at = std::nullopt) {
    return AreaAction{std::move(value), at};
}

// The visual lines moved into the layout's own coordinates, where 0 is the text box's left.
std::vector<ui::VisualLine> layout_lines(const ui::Paragraph& p) {
    std::vector<ui::VisualLine> lines = p.visual_lines();
    const float shift = p.origin_x();
    for (ui::VisualLine& v : lines) {
        v.x += shift;
        for (ui::GlyphCluster& g : v.clusters)
            g.x += shift;
    }
    return lines;
}

// Each line in runs by script, each run in its script's face. The area's own face keeps its
// size; Urdu beside Latin text is set larger so the two read alike, and Latin inside an Urdu
// area smaller by as much.
std::vector<ui::StyledRun> script_run_styles(std::string_view text, const ui::Font& face,
                                             float size) {
    const bool urdu_face = face.family == gulzar().family;
    std::vector<ui::StyledRun> runs;
    for (const area::AreaLine& line : area::area_lines(text)) {
        for (const area::ScriptRun& r :
             area::script_runs(text.substr(line.start, line.end - line.start))) {
            const bool urdu_run = r.language == 0;
            if (urdu_run == urdu_face)
                continue;
            ui::StyledRun run;
            run.start = line.start + r.start;
            run.end = line.start + r.end;
            run.family = font_for_language(r.language).family;
            run.size = urdu_run ? urdu_size(size) : size - (urdu_size(size) - size);
            runs.push_back(run);
        }
    }
    return runs;
}

} // namespace

float TextArea::text_size(const ui::LayoutContext& context) const {
    return m_size.value_or(context.default_text_size);
}

float TextArea::line_pixels() const { return m_line_height.to_absolute(m_resolved_size); }

void TextArea::lay_out_text(AreaState& state, ui::FontSystem& fonts, float width) const {
    std::string text = m_content.text;
    std::optional<std::pair<std::size_t, std::string>> preedit;
    if (state.focus && state.preedit && !state.preedit->text.empty()) {
        const std::size_t at = std::min(m_content.cursor, text.size());
        preedit = std::pair{at, state.preedit->text};
        text.insert(at, state.preedit->text);
    }
    const ui::Font font = m_font.value_or(inter());
    AreaLayoutKey key{text, width, m_resolved_size, m_line_height, font, m_wrapping, preedit};
    if (state.key && *state.key == key && state.paragraph)
        return;
    std::vector<ui::StyledRun> runs = script_run_styles(text, font, m_resolved_size);
    if (preedit) {
        ui::StyledRun run;
        run.start = preedit->first;
        run.end = preedit->first + preedit->second.size();
        run.underline = true;
        runs.push_back(run);
    }
    ui::TextSpec spec{text, font, m_resolved_size, m_line_height, m_wrapping, width,
                      ui::Alignment::Start};
    state.paragraph = fonts.paragraph(spec, runs);
    state.lines = layout_lines(*state.paragraph);
    state.key = std::move(key);
}

ui::Node TextArea::layout(ui::Tree& tree, const ui::Limits& limits, ui::LayoutContext& context) {
    AreaState& state = tree.state_as<AreaState>();
    m_resolved_size = text_size(context);
    const float line = line_pixels();
    const ui::Padding pad = m_padding.fit(limits.max());
    const ui::Limits own = limits.width(m_width);
    const float outer_w = own.resolve(m_width, ui::Length::shrink(), {limits.max().width, 0}).width;
    const float text_w = std::max(0.0f, outer_w - pad.horizontal());
    lay_out_text(state, context.fonts, text_w);
    if (!m_placeholder.empty()) {
        ui::TextSpec spec{m_placeholder, m_font.value_or(inter()), m_resolved_size,
                          m_line_height, m_wrapping, text_w, ui::Alignment::Start};
        state.placeholder = context.fonts.paragraph(
            spec, script_run_styles(m_placeholder, spec.font, m_resolved_size));
    } else {
        state.placeholder.reset();
    }
    const float text_h = std::max(state.paragraph->size().height, line);
    float outer_h = 0;
    if (m_height.kind() == ui::Length::shrink().kind()) {
        const float most = std::min(m_max_height, limits.max().height - pad.vertical());
        outer_h = std::clamp(text_h, std::min(m_min_height, most), std::max(most, 0.0f)) +
                  pad.vertical();
    } else {
        outer_h = limits.height(m_height).resolve(m_width, m_height, {outer_w, text_h}).height;
        outer_h = std::clamp(outer_h, std::min(m_min_height, m_max_height), m_max_height);
    }
    outer_h = std::clamp(outer_h, limits.min().height, limits.max().height);
    const float box_h = std::max(0.0f, outer_h - pad.vertical());
    state.scroll = std::clamp(state.scroll, 0.0f, std::max(0.0f, text_h - box_h));
    ui::Node box(ui::Size{text_w, box_h});
    box.move_to({pad.left, pad.top});
    std::vector<ui::Node> kids;
    kids.push_back(std::move(box));
    return ui::Node(ui::Size{outer_w, outer_h}, std::move(kids));
}

std::size_t TextArea::offset_at(const AreaState& state, ui::Point local) const {
    if (!state.paragraph || m_content.text.empty())
        return 0;
    const float y = std::max(local.y + state.scroll, 0.0f);
    std::size_t at =
        state.paragraph->hit_test({local.x - state.paragraph->origin_x(), y});
    // While composing, offsets past the composition belong to the text after it.
    if (state.key && state.key->preedit) {
        const auto& [start, text] = *state.key->preedit;
        if (at > start)
            at = at >= start + text.size() ? at - text.size() : start;
    }
    return std::min(at, m_content.text.size());
}

ui::Point TextArea::caret_point(const AreaState& state) const {
    std::size_t cursor = std::min(m_content.cursor, m_content.text.size());
    std::string_view text = m_content.text;
    std::string composed;
    if (state.key && state.key->preedit) {
        composed = state.key->text;
        text = composed;
        cursor += state.key->preedit->second.size();
    }
    const area::LineByte lb = area::line_byte_of(text, cursor);
    return area_caret_point(state.lines, text, state.key ? state.key->width : 0, lb.line, lb.byte,
                            m_rtl);
}

std::size_t TextArea::vertical_target(const AreaState& state, bool down, float lines) const {
    const ui::Point p = caret_point(state);
    const float line = line_pixels();
    const float y = p.y + line / 2 + (down ? 1 : -1) * line * lines;
    const float bottom = state.paragraph ? state.paragraph->size().height : line;
    if (y < 0)
        return 0;
    if (y >= bottom)
        return m_content.text.size();
    return offset_at(state, {p.x, y - state.scroll});
}

void TextArea::keep_caret_in_view(AreaState& state, float view_height) const {
    const ui::Point p = caret_point(state);
    const float line = line_pixels();
    if (p.y < state.scroll)
        state.scroll = p.y;
    else if (p.y + line > state.scroll + view_height)
        state.scroll = p.y + line - view_height;
}

void TextArea::send(AreaState& state, ui::Shell& shell, AreaAction action) {
    if (state.focus)
        state.focus->updated_at = shell.now();
    shell.publish(m_on_edit(std::move(action)));
    shell.request_redraw();
}

ui::Status TextArea::handle_key(AreaState& state, const ui::KeyPressed& key,
                                const ui::Rectangle& box, ui::Shell& shell) {
    const ui::Modifiers mods = key.modifiers;
    const std::optional<char> letter = shortcut_letter(key);
    auto sent = [&](AreaAction action) {
        send(state, shell, std::move(action));
        return ui::Status::Captured;
    };
    if (letter && mods.control()) {
        switch (*letter) {
        case 'a':
            return sent(action_of(AreaAction::SelectAll{}));
        case 'c':
            if (area::area_selection(m_content))
                shell.clipboard().write(area::area_selected_text(m_content));
            state.focus->updated_at = shell.now();
            return ui::Status::Captured;
        case 'x':
            // Cutting with nothing selected copies nothing and deletes nothing.
            if (!area::area_selection(m_content))
                return ui::Status::Captured;
            shell.clipboard().write(area::area_selected_text(m_content));
            return sent(action_of(AreaAction::DeleteForward{}));
        case 'v': {
            if (mods.alt())
                break;
            // An empty clipboard, or one holding no text, changes nothing.
            std::optional<std::string> clip = shell.clipboard().read();
            std::string text = clip ? area::area_paste_text(*clip) : std::string();
            if (text.empty())
                return ui::Status::Captured;
            return sent(action_of(AreaAction::Paste{std::move(text)}));
        }
        default:
            break;
        }
    }
    std::optional<ui::NamedKey> named = key.key.as_named();
    if (named) {
        const bool shift = mods.shift();
        const bool ctrl = mods.control();
        auto move = [&](AreaMotion motion, std::optional<std::size_t> at = std::nullopt) {
            return sent(shift ? action_of(AreaAction::Extend{motion}, at)
                              : action_of(AreaAction::Move{motion}, at));
        };
        const float page_lines = std::max(1.0f, std::floor(box.height / line_pixels()));
        switch (*named) {
        case ui::NamedKey::Enter:
            return sent(action_of(AreaAction::NewLine{}));
        case ui::NamedKey::Backspace:
            return sent(action_of(AreaAction::DeleteBackward{}));
        case ui::NamedKey::Delete:
            if (!key.text || key.text->empty() || *key.text == "\x7F")
                return sent(action_of(AreaAction::DeleteForward{}));
            break;
        case ui::NamedKey::Escape:
            state.focus.reset();
            state.drag.reset();
            shell.request_redraw();
            return ui::Status::Captured;
        case ui::NamedKey::ArrowLeft:
            return move(ctrl ? AreaMotion::WordLeft : AreaMotion::Left);
        case ui::NamedKey::ArrowRight:
            return move(ctrl ? AreaMotion::WordRight : AreaMotion::Right);
        case ui::NamedKey::ArrowUp:
            return move(AreaMotion::Up, vertical_target(state, false, 1));
        case ui::NamedKey::ArrowDown:
            return move(AreaMotion::Down, vertical_target(state, true, 1));
        case ui::NamedKey::PageUp:
            return move(AreaMotion::PageUp, vertical_target(state, false, page_lines));
        case ui::NamedKey::PageDown:
            return move(AreaMotion::PageDown, vertical_target(state, true, page_lines));
        case ui::NamedKey::Home:
            return move(ctrl ? AreaMotion::DocumentStart : AreaMotion::LineStart);
        case ui::NamedKey::End:
            return move(ctrl ? AreaMotion::DocumentEnd : AreaMotion::LineEnd);
        default:
            break;
        }
    }
    if (key.text && !mods.control() && !mods.logo()) {
        // Every printable character of the key's text goes in, as one insertion.
        std::string text = printable_text(*key.text);
        if (text.empty())
            return ui::Status::Ignored;
        return sent(action_of(AreaAction::Insert{std::move(text)}));
    }
    if (key.text && mods.alt() && mods.control() && letter == 'v') {
        // AltGr+V types its character instead of pasting.
        std::string text = printable_text(*key.text);
        if (!text.empty())
            return sent(action_of(AreaAction::Insert{std::move(text)}));
    }
    return ui::Status::Ignored;
}

ui::Status TextArea::on_event(ui::Tree& tree, const ui::Event& event, const ui::Node& node,
                              const ui::Cursor& cursor, ui::Shell& shell) {
    AreaState& state = tree.state_as<AreaState>();
    const ui::Rectangle box = node.children.empty() ? node.bounds : node.children[0].bounds;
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
            if (state.focus) {
                state.focus.reset();
                shell.request_redraw();
            }
            return ui::Status::Ignored;
        }
        const ui::Instant now = shell.now();
        if (!state.focus)
            state.focus = focus_at(now);
        ClickKind kind = ClickKind::Single;
        if (continues_click(state.last_click, *at, now))
            kind = state.last_click->kind == ClickKind::Single ? ClickKind::Double
                   : state.last_click->kind == ClickKind::Double ? ClickKind::Triple
                                                                 : ClickKind::Single;
        state.last_click = FieldClick{*at, now, kind};
        state.drag = kind;
        state.focus->updated_at = now;
        const ui::Point local{at->x - box.x, at->y - box.y};
        AreaAction action = action_of(
            kind == ClickKind::Single   ? AreaAction::Value{AreaAction::Click{local}}
            : kind == ClickKind::Double ? AreaAction::Value{AreaAction::DoubleClick{local}}
                                        : AreaAction::Value{AreaAction::TripleClick{local}},
            offset_at(state, local));
        send(state, shell, std::move(action));
        return ui::Status::Captured;
    }
    if (std::holds_alternative<ui::CursorMoved>(event)) {
        if (state.drag != ClickKind::Single)
            return ui::Status::Ignored;
        std::optional<ui::Point> at = cursor.position();
        if (!at)
            return ui::Status::Ignored;
        const ui::Point local{at->x - box.x, at->y - box.y};
        AreaAction action = action_of(AreaAction::Drag{local}, offset_at(state, local));
        if (action.at == m_content.cursor)
            return ui::Status::Captured;
        send(state, shell, std::move(action));
        return ui::Status::Captured;
    }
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
        if (dy == 0)
            return ui::Status::Ignored;
        lines += state.scroll_fraction;
        const float whole = std::trunc(lines);
        state.scroll_fraction = lines - whole;
        if (whole == 0)
            return ui::Status::Captured;
        const float text_h = state.paragraph ? state.paragraph->size().height : 0;
        const float before = state.scroll;
        state.scroll = std::clamp(state.scroll + whole * line_pixels(), 0.0f,
                                  std::max(0.0f, text_h - box.height));
        if (state.scroll != before)
            shell.request_redraw();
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
        state.modifiers = mods->modifiers;
        return ui::Status::Ignored;
    }
    if (std::optional<ui::Status> shared =
            on_focus_or_composition(event, state.focus, state.preedit, shell))
        return *shared;
    if (const auto* commit = std::get_if<ui::ImeCommit>(&event)) {
        if (!state.focus)
            return ui::Status::Ignored;
        state.preedit.reset();
        std::string text = area::area_paste_text(commit->text);
        if (!text.empty())
            send(state, shell, action_of(AreaAction::Paste{std::move(text)}));
        return ui::Status::Captured;
    }
    if (const auto* redraw = std::get_if<ui::RedrawRequested>(&event)) {
        if (!state.focus)
            return ui::Status::Ignored;
        state.focus->now = redraw->now;
        keep_caret_in_view(state, box.height);
        if (state.focus->window_focused)
            shell.request_redraw_at(next_blink(*state.focus, redraw->now));
        const ui::Point p = caret_point(state);
        request_caret_input_method(
            shell, ui::Rectangle{box.x + p.x, box.y + p.y - state.scroll, 1, line_pixels()},
            state.preedit);
        return ui::Status::Ignored;
    }
    return ui::Status::Ignored;
}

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
    const float top = box.y - state.scroll;
    if (m_content.text.empty() && !(state.key && state.key->preedit) && state.placeholder) {
        const float width = state.placeholder->size().width;
        const float x = m_rtl ? box.x + std::max(box.width - width, 0.0f) : box.x;
        renderer.draw_paragraph(*state.placeholder, {x, box.y}, style.placeholder);
    } else if (state.paragraph) {
        if (state.focus && area::area_selection(m_content)) {
            const area::LineByte c = area::line_byte_of(m_content.text, m_content.cursor);
            const area::LineByte a = area::line_byte_of(m_content.text, *m_content.anchor);
            const AreaGeometry g =
                area_selection_geometry(state.lines, m_content.text, box.width, {c.line, c.byte},
                                        TextPoint{a.line, a.byte}, m_rtl);
            if (const auto* rects = std::get_if<std::vector<ui::Rectangle>>(&g))
                for (ui::Rectangle r : *rects) {
                    r.x += box.x;
                    r.y += top;
                    renderer.fill_quad(r, ui::Quad{style.selection, {}, {}});
                }
        }
        renderer.draw_paragraph(*state.paragraph, {box.x + state.paragraph->origin_x(), top},
                                style.value);
    }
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
    AreaTarget(AreaState& state, const std::string& text, const std::string& placeholder)
        : m_state(state), m_text(text), m_placeholder(placeholder) {}
    bool is_focused() const override { return m_state.focus.has_value(); }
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
    if (state.paragraph && !m_content.text.empty())
        out.font = state.paragraph->first_face();
    else if (state.placeholder)
        out.font = state.placeholder->first_face();
}

TextArea area_set_on_edit(TextArea area, std::function<std::any(panels::AreaAction)> on_edit) {
    area.on_edit([f = std::move(on_edit)](panels::AreaAction a) { return f(std::move(a)); });
    return area;
}

} // namespace darv::app
