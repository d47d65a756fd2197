/*
 * Three wrappers that add pointer behaviour to their content. MouseArea turns pointer events into
 * published messages, Tooltip shows a second element in an overlay while the first is hovered, and
 * HoverLayer puts a second element on top of the first while the pointer is over the layer or the
 * focus is inside that element. Each keeps its flags in the widget tree's state: on_event updates
 * them, and in the last two overlay or draw reads them afterwards. Nodes are matched to children
 * by index, so layout must have run before the other methods are given a node.
 */
#include "darv/ui/mouse_area.h"

#include "darv/ui/font.h"
#include "darv/ui/operation.h"
#include "darv/ui/renderer.h"

namespace darv::ui {

// --- MouseArea ----------------------------------------------------------------------------

namespace {
// What an area has to remember from one event to the next to detect entering, dragging and double
// clicks.
struct MouseAreaState {
    bool hovered = false;
    bool pressed = false; // the left button went down over the area and is still held
    // Time of the last left press that can still be the first half of a double click; empty before
    // any press and after a double click.
    std::optional<Instant> last_press;
    // Where the last left press landed. It is only compared while last_press is set.
    Point last_position;
};
} // namespace

std::type_index MouseArea::tag() const {
    return typeid(MouseAreaState);
}
State MouseArea::state() const {
    return State::make(MouseAreaState{});
}
std::vector<Tree> MouseArea::children() const {
    return {Tree::of(m_content[0])};
}
void MouseArea::diff(Tree& tree) {
    tree.diff_children(m_content);
}

// The area is exactly as large as its content, so hover and press tests against node.bounds cover
// the content and nothing more.
Node MouseArea::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    Node child = m_content[0]->layout(tree.children[0], limits, context);
    Size size = child.size();
    std::vector<Node> kids;
    kids.push_back(std::move(child));
    return Node(size, std::move(kids));
}

void MouseArea::draw(const Tree& tree, Renderer& renderer, const DrawContext& context,
                     const Node& node, const Cursor& cursor) const {
    draw_children(m_content, tree, renderer, context, node, cursor);
}

void MouseArea::operate(Tree& tree, const Node& node, Operation& operation) {
    operate_children(m_content, tree, node, operation);
}

Status MouseArea::on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                           Shell& shell) {
    // The content goes first, and an event it captures is not reported by the area.
    if (dispatch_children(m_content, tree, event, node, cursor, shell) == Status::Captured)
        return Status::Captured;
    MouseAreaState& state = tree.state_as<MouseAreaState>();
    const Rectangle& b = node.bounds;
    if (std::holds_alternative<CursorMoved>(event) || std::holds_alternative<CursorLeft>(event)) {
        // Leaving the window counts as being outside, even if the cursor still carries a position
        // over the area.
        bool now = cursor.is_over(b) && !std::holds_alternative<CursorLeft>(event);
        // Enter and exit are published only when the flag changes, so moving about inside the area
        // does not repeat them.
        if (now != state.hovered) {
            state.hovered = now;
            if (now && m_on_enter)
                shell.publish(*m_on_enter);
            if (!now && m_on_exit)
                shell.publish(*m_on_exit);
        }
        // A drag that began here keeps reporting outside the area, so dividers and sliders
        // follow the pointer past their edges.
        if ((now || state.pressed) && m_on_move && cursor.position_in(b))
            shell.publish(m_on_move(*cursor.position_in(b)));
        // Moves stay ignored even when a message was published, so that reporting the pointer does
        // not claim the event from other widgets.
        return Status::Ignored;
    }
    // Handled before the bounds check below, because a drag may be let go outside the area.
    // Otherwise pressed would stay set and later moves would still count as a drag.
    if (is_left_release(event) && state.pressed) {
        state.pressed = false;
        if (m_on_release) {
            shell.publish(*m_on_release);
            return Status::Captured;
        }
        return Status::Ignored;
    }
    // From here on the pointer is over the area, which the press code relies on when it
    // dereferences cursor.point.
    if (!cursor.is_over(b))
        return Status::Ignored;
    if (auto* press = std::get_if<ButtonPressed>(&event)) {
        // Without a handler a right press falls through to the next check and is ignored.
        if (press->button == MouseButton::Right && m_on_right_press) {
            shell.publish(*m_on_right_press);
            return Status::Captured;
        }
        if (press->button != MouseButton::Left)
            return Status::Ignored;
        // Set even when there is no press handler, so an area with only a move handler can still
        // follow a drag.
        state.pressed = true;
        Point p = *cursor.point;
        // The second press must come soon enough after the first and land close enough to it.
        bool is_double = state.last_press && press->time - *state.last_press < double_click_time &&
                         p.distance(state.last_position) <= double_click_distance;
        // A double click uses up both presses. Of three quick presses in one place, the first is
        // stored, the second makes the double click and clears the time, and the third starts a
        // new pair.
        state.last_press = is_double ? std::nullopt : std::optional(press->time);
        state.last_position = p;
        Status status = Status::Ignored;
        // The second press of a double click publishes the press message as well, and before the
        // double-click message.
        if (m_on_press) {
            shell.publish(*m_on_press);
            status = Status::Captured;
        }
        if (is_double && m_on_double_click) {
            shell.publish(*m_on_double_click);
            status = Status::Captured;
        }
        return status;
    }
    // Reached when no press is on record here, for example when a button pressed elsewhere is let
    // go over this area.
    if (is_left_release(event) && m_on_release) {
        shell.publish(*m_on_release);
        return Status::Captured;
    }
    return Status::Ignored;
}

Interaction MouseArea::mouse_interaction(const Tree& tree, const Node& node,
                                         const Cursor& cursor) const {
    Interaction inner = children_interaction(m_content, tree, node, cursor);
    // The area's own pointer shape is a fallback, used only where the content asks for none.
    if (inner == Interaction::None && m_interaction && cursor.is_over(node.bounds))
        return *m_interaction;
    return inner;
}

void MouseArea::overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) {
    children_overlays(m_content, tree, node, translation, out);
}

bool MouseArea::is_opaque_at(const Tree& tree, const Node& node, Point point) const {
    return children_opaque_at(m_content, tree, node, point);
}

void MouseArea::dump(const Tree& tree, const Node& node, DumpNode& out) const {
    dump_children(m_content, tree, node, out);
}

// --- Tooltip ------------------------------------------------------------------------------

namespace {

// The pointer position is kept in the coordinates on_event receives; overlay() adds the
// translation when it needs window coordinates.
struct TooltipState {
    bool hovered = false;
    Point cursor;
};

// The floating box around the tip. It refers to the tip element and its tree without owning them,
// so it must not outlive the Tooltip and the tree it was made from; Tooltip::overlay makes a new
// one on each call while hovered.
class TooltipOverlay : public Overlay {
public:
    TooltipOverlay(Element& tip, Tree& tree, Rectangle target, Point cursor,
                   TooltipPosition position, float gap, float padding, ContainerStyleFn style)
        : m_tip(tip), m_tree(tree), m_target(target), m_cursor(cursor), m_position(position),
          m_gap(gap), m_padding(padding), m_style(std::move(style)) {}

    Node layout(LayoutContext& context, Size window) override {
        // Padding is taken off on both sides before the tip is measured, and added back to the box
        // size below. In a window 800 wide with a padding of 8, the tip may use up to 784. The
        // lower bound of zero keeps a tiny window from giving negative limits.
        Limits limits({0, 0}, {std::max(0.0f, window.width - 2 * m_padding),
                               std::max(0.0f, window.height - 2 * m_padding)});
        Node tip = m_tip->layout(m_tree, limits.loose(), context);
        Size s{tip.size().width + 2 * m_padding, tip.size().height + 2 * m_padding};
        Point at;
        const Rectangle& t = m_target;
        switch (m_position) {
        case TooltipPosition::Top:
            // Centred on the target and a gap above it. For a target at x 100, y 50 with a width
            // of 40, a box of 60 by 20 and a gap of 4, this gives x = 120 - 30 = 90 and y = 50 - 4
            // - 20 = 26.
            at = {t.center().x - s.width / 2, t.y - m_gap - s.height};
            break;
        case TooltipPosition::Bottom:
            at = {t.center().x - s.width / 2, t.bottom() + m_gap};
            break;
        case TooltipPosition::Left:
            at = {t.x - m_gap - s.width, t.center().y - s.height / 2};
            break;
        case TooltipPosition::Right:
            at = {t.right() + m_gap, t.center().y - s.height / 2};
            break;
        case TooltipPosition::FollowCursor:
            // The left edge is at the pointer and the bottom edge a gap above it.
            at = {m_cursor.x, m_cursor.y - m_gap - s.height};
            break;
        }
        // Kept inside the window.
        at.x = std::clamp(at.x, 0.0f, std::max(0.0f, window.width - s.width));
        // The inner maximum matters on both axes: a box larger than the window would make the
        // upper bound negative, and std::clamp is undefined when the upper bound is below the
        // lower one. Such a box starts at 0 and runs over the far edge.
        at.y = std::clamp(at.y, 0.0f, std::max(0.0f, window.height - s.height));
        // This is the tip's offset within the box, so it has to be set before make_absolute runs
        // on the finished node.
        tip.move_to({m_padding, m_padding});
        std::vector<Node> kids;
        kids.push_back(std::move(tip));
        Node node(s, std::move(kids));
        node.move_to(at);
        node.make_absolute();
        node.bounds.x = at.x; // make_absolute added the origin once
        node.bounds.y = at.y;
        return node;
    }
    void draw(Renderer& renderer, const DrawContext& context, const Node& node,
              const Cursor& cursor) const override {
        ContainerStyle style = m_style ? m_style(context.theme) : ContainerStyle{};
        renderer.fill_quad(node.bounds, Quad{style.background, style.border, style.shadow});
        DrawContext inner = context;
        // The tip inherits the surrounding text colour unless the style names its own.
        if (style.text_color)
            inner.text_color = *style.text_color;
        // The visible region for the tip is the box itself, not the region of the widget it was
        // opened from.
        inner.viewport = node.bounds;
        m_tip->draw(m_tree, renderer, inner, node.children[0], cursor);
    }
    void dump(const Node& node, DumpNode& out) const override {
        out.kind = "tooltip_overlay";
        out.bounds = node.bounds;
        out.children.push_back(dump_element(m_tip, m_tree, node.children[0]));
    }

private:
    Element& m_tip;
    Tree& m_tree;
    Rectangle m_target;
    Point m_cursor;
    TooltipPosition m_position;
    float m_gap, m_padding;
    ContainerStyleFn m_style;
};

} // namespace

std::type_index Tooltip::tag() const {
    return typeid(TooltipState);
}
State Tooltip::state() const {
    return State::make(TooltipState{});
}
// The tree has a child for both the content and the tip, while the node made by layout has only
// the content. Code here may use tree.children[1], but not node.children[1].
std::vector<Tree> Tooltip::children() const {
    return {Tree::of(m_children[0]), Tree::of(m_children[1])};
}
void Tooltip::diff(Tree& tree) {
    tree.diff_children(m_children);
}

// Lays out the content alone, so the tip takes no space in the page. TooltipOverlay::layout
// measures the tip later, against the window.
Node Tooltip::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    Node child = m_children[0]->layout(tree.children[0], limits, context);
    Size size = child.size();
    std::vector<Node> kids;
    kids.push_back(std::move(child));
    return Node(size, std::move(kids));
}

void Tooltip::draw(const Tree& tree, Renderer& renderer, const DrawContext& context,
                   const Node& node, const Cursor& cursor) const {
    m_children[0]->draw(tree.children[0], renderer, context, node.children[0], cursor);
}

void Tooltip::operate(Tree& tree, const Node& node, Operation& operation) {
    m_children[0]->operate(tree.children[0], node.children[0], operation);
}

// The hover state is updated before the content sees the event, so content that captures it cannot
// keep the tip from appearing or going away.
Status Tooltip::on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                         Shell& shell) {
    TooltipState& state = tree.state_as<TooltipState>();
    bool hovered = cursor.is_over(node.bounds);
    // A tip that follows the pointer moves with it; the others only come and go.
    bool follows = m_position == TooltipPosition::FollowCursor;
    // The redraw is what brings a change of hover to the screen, since the tip exists only in the
    // list overlay() fills.
    if (hovered != state.hovered ||
        (follows && hovered && std::holds_alternative<CursorMoved>(event)))
        shell.request_redraw();
    state.hovered = hovered;
    // Without a pointer position the last known one is kept.
    if (cursor.point)
        state.cursor = *cursor.point;
    return m_children[0]->on_event(tree.children[0], event, node.children[0], cursor, shell);
}

Interaction Tooltip::mouse_interaction(const Tree& tree, const Node& node,
                                       const Cursor& cursor) const {
    return m_children[0]->mouse_interaction(tree.children[0], node.children[0], cursor);
}

// The content's own overlays are added first and the tip after them. Target and pointer are
// shifted by the same translation, so they keep their distance: with a translation of 100, a
// target at x 10 and a pointer at x 15 become 110 and 115.
void Tooltip::overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) {
    m_children[0]->overlay(tree.children[0], node.children[0], translation, out);
    TooltipState& state = tree.state_as<TooltipState>();
    if (state.hovered)
        out.overlays.push_back(std::make_unique<TooltipOverlay>(
            m_children[1], tree.children[1], node.bounds.translated(translation),
            state.cursor + translation, m_position, m_gap, m_padding, m_style));
}

bool Tooltip::is_opaque_at(const Tree& tree, const Node& node, Point point) const {
    return m_children[0]->is_opaque_at(tree.children[0], node.children[0], point);
}

void Tooltip::dump(const Tree& tree, const Node& node, DumpNode& out) const {
    out.children.push_back(dump_element(m_children[0], tree.children[0], node.children[0]));
}

// --- HoverLayer ---------------------------------------------------------------------------

namespace {
// top_focused holds the last result of top_holds_focus. That query needs a mutable tree, which
// draw and mouse_interaction do not have, so they read this flag through is_shown.
struct HoverState {
    bool top_focused = false;
    // Visibility as of the last event, kept for track_hover to compare with the new one.
    bool shown = false;
};
} // namespace

std::type_index HoverLayer::tag() const {
    return typeid(HoverState);
}
State HoverLayer::state() const {
    return State::make(HoverState{});
}
std::vector<Tree> HoverLayer::children() const {
    return {Tree::of(m_children[0]), Tree::of(m_children[1])};
}
void HoverLayer::diff(Tree& tree) {
    tree.diff_children(m_children);
}

// The base alone sets the size, and the top is laid out afterwards with that size as its maximum.
// Over a base of 200 by 50, the top gets limits from 0 by 0 up to 200 by 50, however much room the
// layer itself was offered.
Node HoverLayer::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    std::vector<Node> kids;
    kids.push_back(m_children[0]->layout(tree.children[0], limits, context));
    Size size = kids[0].size();
    kids.push_back(m_children[1]->layout(tree.children[1], Limits({0, 0}, size), context));
    return Node(size, std::move(kids));
}

// Focus counts as well as hover, so a top being used from the keyboard does not vanish when the
// pointer moves away.
bool HoverLayer::is_shown(const Tree& tree, const Node& node, const Cursor& cursor) const {
    return cursor.is_over(node.bounds) || tree.state_as<HoverState>().top_focused;
}

void HoverLayer::draw(const Tree& tree, Renderer& renderer, const DrawContext& context,
                      const Node& node, const Cursor& cursor) const {
    // The base is drawn first so that the top covers it.
    m_children[0]->draw(tree.children[0], renderer, context, node.children[0], cursor);
    if (is_shown(tree, node, cursor))
        m_children[1]->draw(tree.children[1], renderer, context, node.children[1], cursor);
}

// Both children receive the operation even while the top is hidden, so focus can move into a
// hidden top, which then shows. The flag is refreshed after they have run, because only then is
// the new focus in place. A FocusQuery changes no focus, and skipping it keeps nested layers from
// starting another query for each one that passes through.
void HoverLayer::operate(Tree& tree, const Node& node, Operation& operation) {
    operate_children(m_children, tree, node, operation);
    // An operation may have moved the focus into the top or out of it.
    if (!dynamic_cast<FocusQuery*>(&operation))
        tree.state_as<HoverState>().top_focused = top_holds_focus(tree, node);
}

bool HoverLayer::top_holds_focus(Tree& tree, const Node& node) {
    // Not laid out yet: nothing in it can hold the focus.
    if (node.children.size() < 2 || tree.children.size() < 2)
        return false;
    // The query is sent through the top's subtree only, so focus in the base does not count.
    FocusQuery query;
    m_children[1]->operate(tree.children[1], node.children[1], query);
    return query.focused.has_value();
}

Status HoverLayer::on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                            Shell& shell) {
    // Remains ignored when a hidden top is sent a mouse event, because that call's result is
    // dropped; the base then still gets the event.
    Status status = Status::Ignored;
    // Only a top that took the event can have taken or given up the focus with it; a key
    // typed elsewhere leaves a hidden top as it was, unasked.
    bool top_took = true;
    if (is_shown(tree, node, cursor))
        status = m_children[1]->on_event(tree.children[1], event, node.children[1], cursor, shell);
    else if (is_mouse_event(event))
        // A hidden top still learns that the pointer is not over it, so a tooltip or a hover
        // look inside it lets go instead of staying drawn.
        m_children[1]->on_event(tree.children[1], event, node.children[1], cursor.levitated(),
                                shell);
    else
        top_took = false;
    // The base sees only what the top did not capture, so a click on a button in the top does not
    // also reach what lies beneath it.
    if (status == Status::Ignored)
        status = m_children[0]->on_event(tree.children[0], event, node.children[0], cursor, shell);
    HoverState& state = tree.state_as<HoverState>();
    // This has to come before the visibility check below, which reads the flag. A click that puts
    // the focus into the top thus keeps it shown once the pointer has left.
    if (top_took)
        state.top_focused = top_holds_focus(tree, node);
    track_hover(state.shown,
                is_shown(tree, node, cursor) && !std::holds_alternative<CursorLeft>(event), shell);
    return status;
}

Interaction HoverLayer::mouse_interaction(const Tree& tree, const Node& node,
                                          const Cursor& cursor) const {
    if (is_shown(tree, node, cursor)) {
        Interaction top =
            m_children[1]->mouse_interaction(tree.children[1], node.children[1], cursor);
        // The top decides the pointer shape where it asks for one; elsewhere the base shows
        // through.
        if (top != Interaction::None)
            return top;
    }
    return m_children[0]->mouse_interaction(tree.children[0], node.children[0], cursor);
}

// Visibility is not checked here, so whether the top is shown does not decide if its overlays are
// collected.
void HoverLayer::overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) {
    children_overlays(m_children, tree, node, translation, out);
}

bool HoverLayer::is_opaque_at(const Tree& tree, const Node& node, Point point) const {
    return children_opaque_at(m_children, tree, node, point);
}

void HoverLayer::dump(const Tree& tree, const Node& node, DumpNode& out) const {
    dump_children(m_children, tree, node, out);
}

} // namespace darv::ui
