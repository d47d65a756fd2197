/*
 * Lays out, draws and handles input for a button wrapped around one child element and for an
 * on/off switch with an optional label. The kept `Tree` holds only what must outlive a rebuilt
 * view: hover flags and the button's press in progress. The switch's on/off value stays in the
 * widget and is not changed here; a click only publishes the opposite value. Layout comes first,
 * as hit tests and drawing use the bounds it produced, and it stores the theme that dumps read
 * later.
 */
#include "darv/ui/button.h"

#include "darv/ui/renderer.h"

namespace darv::ui {

namespace {
struct ButtonState {
    // Set by a left press on an enabled button; cleared by the next left release that reaches the
    // button, wherever the pointer is, or when the cursor leaves.
    bool pressed = false;
    // Serves only to notice a change and ask for a frame; `status` works from the cursor itself.
    bool hovered = false;
};
} // namespace

// Must name the same type that `state` creates, since `state_as` asserts on it.
std::type_index Button::tag() const {
    return typeid(ButtonState);
}
State Button::state() const {
    return State::make(ButtonState{});
}
// Layout indexes `children[0]` unchecked, so there must be one child tree for the one content
// element.
std::vector<Tree> Button::children() const {
    return {Tree::of(m_content[0])};
}
void Button::diff(Tree& tree) {
    tree.diff_children(m_content);
}

Node Button::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    m_theme = context.theme;
    Limits own = limits.width(m_width).height(m_height);
    Padding pad = m_padding.fit(own.max());
    // The child is measured before the button's size is settled, because a shrinking button takes
    // its size from it.
    Node child = m_content[0]->layout(
        tree.children[0], own.shrink({pad.horizontal(), pad.vertical()}).loose(), context);
    // Padding goes back on here: a 50 by 20 child with 20 horizontal and 10 vertical padding in
    // total asks for 70 by 30.
    Size size =
        own.resolve(m_width, m_height,
                    {child.size().width + pad.horizontal(), child.size().height + pad.vertical()});
    // The room left for aligning the child. A width of 100 with 20 of padding leaves 80; a width
    // of 15 would give -5, so it is held at 0.
    float iw = std::max(0.0f, size.width - pad.horizontal());
    float ih = std::max(0.0f, size.height - pad.vertical());
    child.move_to({pad.left + align_offset(m_align_x, iw, child.size().width),
                   pad.top + align_offset(m_align_y, ih, child.size().height)});
    std::vector<Node> kids;
    kids.push_back(std::move(child));
    return Node(size, std::move(kids));
}

// Disabled wins over everything else. A held button looks pressed only while the pointer is over
// it: dragging off shows Active, and coming back shows Pressed again.
ButtonStatus Button::status(const Tree& tree, const Node& node, const Cursor& cursor) const {
    if (!is_enabled())
        return ButtonStatus::Disabled;
    if (cursor.is_over(node.bounds))
        return tree.state_as<ButtonState>().pressed ? ButtonStatus::Pressed : ButtonStatus::Hovered;
    return ButtonStatus::Active;
}

void Button::draw(const Tree& tree, Renderer& renderer, const DrawContext& context,
                  const Node& node, const Cursor& cursor) const {
    ButtonStatus s = status(tree, node, cursor);
    ButtonStyle style =
        m_style ? m_style(context.theme, s) : default_button_style(context.theme, s);
    renderer.fill_quad(node.bounds, Quad{style.background, style.border, style.shadow});
    // A copy, so the button's text color reaches its content and not its siblings.
    DrawContext inner = context;
    inner.text_color = style.text_color;
    draw_children(m_content, tree, renderer, inner, node, cursor);
}

void Button::operate(Tree& tree, const Node& node, Operation& operation) {
    operate_children(m_content, tree, node, operation);
}

Status Button::on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                        Shell& shell) {
    // The content goes first; an event it captures leaves the button's hover and press state
    // untouched.
    if (dispatch_children(m_content, tree, event, node, cursor, shell) == Status::Captured)
        return Status::Captured;
    ButtonState& state = tree.state_as<ButtonState>();
    // A leave event counts as not hovering, whatever position the cursor still reports.
    if (is_mouse_event(event))
        track_hover(state.hovered,
                    cursor.is_over(node.bounds) && !std::holds_alternative<CursorLeft>(event),
                    shell);
    if (is_left_press(event) && cursor.is_over(node.bounds)) {
        if (!is_enabled())
            return Status::Ignored;
        state.pressed = true;
        shell.request_redraw();
        return Status::Captured;
    }
    // Tests the stored press and not the position, so a release outside also ends the press and is
    // captured. Only a release over the button publishes, which lets the user cancel by dragging
    // off. Enabled is asked again because the view may have been rebuilt since the press.
    if (is_left_release(event) && state.pressed) {
        state.pressed = false;
        shell.request_redraw();
        if (is_enabled() && cursor.is_over(node.bounds))
            shell.publish(*m_on_press);
        return Status::Captured;
    }
    // After the pointer has left, a later release must not count as a click.
    if (std::holds_alternative<CursorLeft>(event))
        state.pressed = false;
    return Status::Ignored;
}

Interaction Button::mouse_interaction(const Tree& tree, const Node& node,
                                      const Cursor& cursor) const {
    Interaction inner = children_interaction(m_content, tree, node, cursor);
    if (inner != Interaction::None)
        return inner;
    return is_enabled() && cursor.is_over(node.bounds) ? Interaction::Pointer : Interaction::None;
}

void Button::overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) {
    children_overlays(m_content, tree, node, translation, out);
}

bool Button::is_opaque_at(const Tree&, const Node& node, Point point) const {
    return node.bounds.contains(point);
}

void Button::dump(const Tree& tree, const Node& node, DumpNode& out) const {
    // Dumps get no cursor, so hovered and pressed looks never appear in them.
    ButtonStatus s = is_enabled() ? ButtonStatus::Active : ButtonStatus::Disabled;
    static const Theme fallback;
    const Theme& theme = m_theme ? *m_theme : fallback;
    ButtonStyle style = m_style ? m_style(theme, s) : default_button_style(theme, s);
    if (style.background)
        out.colors.emplace_back("background", *style.background);
    out.colors.emplace_back("text", style.text_color);
    if (!is_enabled())
        out.text = "(disabled)";
    dump_children(m_content, tree, node, out);
}

// --- Toggler ------------------------------------------------------------------------------

Node Toggler::layout(Tree&, const Limits& limits, LayoutContext& context) {
    m_theme = context.theme;
    Size intrinsic{2 * m_size, m_size};
    // `draw` paints a label whenever a paragraph exists, so one from an earlier layout must not
    // linger.
    m_paragraph.reset();
    if (!m_label.empty()) {
        TextSpec spec{
            m_label, {}, m_text_size.value_or(context.default_text_size), {}, Wrapping::None};
        m_paragraph = context.fonts.paragraph(spec);
        // With `m_size` 20, a label 60 wide and spacing 8, the width is 40 + 8 + 60 = 108.
        intrinsic.width += m_paragraph->size().width + m_spacing;
        intrinsic.height = std::max(intrinsic.height, m_paragraph->size().height);
    }
    return Node(limits.resolve(Length::shrink(), Length::shrink(), intrinsic));
}

// The track sits at the right end, centred vertically, so extra width opens between label and
// track. Bounds 108 by 30 at the origin with `m_size` 20 put it at x 68, y 5.
Rectangle Toggler::track(const Node& node) const {
    const Rectangle& b = node.bounds;
    return {b.right() - 2 * m_size, b.y + (b.height - m_size) / 2, 2 * m_size, m_size};
}

TogglerStyle Toggler::resolved(const Theme& theme, const Node& node, const Cursor& cursor) const {
    TogglerStatus status = !m_on_toggle                  ? TogglerStatus::Disabled
                           : cursor.is_over(node.bounds) ? TogglerStatus::Hovered
                                                         : TogglerStatus::Active;
    return m_style ? m_style(theme, status, m_is_toggled)
                   : default_toggler_style(theme, status, m_is_toggled);
}

void Toggler::draw(const Tree&, Renderer& renderer, const DrawContext& context, const Node& node,
                   const Cursor& cursor) const {
    TogglerStyle style = resolved(context.theme, node, cursor);
    if (m_paragraph)
        renderer.draw_paragraph(
            *m_paragraph,
            {node.bounds.x, node.bounds.y + (node.bounds.height - m_paragraph->size().height) / 2},
            style.text_color.value_or(context.text_color));
    Rectangle track = this->track(node);
    renderer.fill_quad(track, Quad{style.background,
                                   Border{style.background_border_color,
                                          style.background_border_width, Radius(999)},
                                   {}});
    // A track 40 by 20 with ratio 0.1 gives a pad of 2 and a knob of 16, whose left edge is 2 from
    // the track's left when off and 22 when on.
    float pad = track.height * style.padding_ratio;
    float knob = track.height - 2 * pad;
    float x = m_is_toggled ? track.right() - pad - knob : track.x + pad;
    renderer.fill_quad(
        {x, track.y + pad, knob, knob},
        Quad{style.foreground,
             Border{style.foreground_border_color, style.foreground_border_width, Radius(999)},
             {}});
}

namespace {
struct TogglerState {
    bool hovered = false;
};
} // namespace

std::type_index Toggler::tag() const {
    return typeid(TogglerState);
}
State Toggler::state() const {
    return State::make(TogglerState{});
}

Status Toggler::on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                         Shell& shell) {
    if (is_mouse_event(event))
        track_hover(tree.state_as<TogglerState>().hovered,
                    cursor.is_over(node.bounds) && !std::holds_alternative<CursorLeft>(event),
                    shell);
    // Acts on the press itself, so there is no held state to keep. Until a widget with the new
    // value replaces this one, another press publishes the same value again.
    if (m_on_toggle && is_left_press(event) && cursor.is_over(node.bounds)) {
        shell.publish(m_on_toggle(!m_is_toggled));
        return Status::Captured;
    }
    return Status::Ignored;
}

Interaction Toggler::mouse_interaction(const Tree&, const Node& node, const Cursor& cursor) const {
    return m_on_toggle && cursor.is_over(node.bounds) ? Interaction::Pointer : Interaction::None;
}

bool Toggler::is_opaque_at(const Tree&, const Node& node, Point point) const {
    return node.bounds.contains(point);
}

void Toggler::dump(const Tree&, const Node& node, DumpNode& out) const {
    out.text = m_label.empty() ? (m_is_toggled ? "on" : "off")
                               : m_label + (m_is_toggled ? " (on)" : " (off)");
    static const Theme fallback;
    TogglerStyle style = resolved(m_theme ? *m_theme : fallback, node, Cursor{});
    out.colors.emplace_back("track", style.background);
    out.colors.emplace_back("knob", style.foreground);
}

} // namespace darv::ui
