/*
 * Arranges child elements in lines, boxes, layers and size-dependent views. Each layout measures
 * the children within given limits, settles its own size and returns their boxes relative to its
 * own corner. Children and their state trees are matched by index, so diff() has to bring the
 * trees in line before any other pass reads them. Drawing, events and queries are then passed down
 * over the same boxes, with clipping, hover and covered layers handled on the way.
 */
#include "darv/ui/layout_widgets.h"

#include "darv/ui/renderer.h"

#include <cmath>

namespace darv::ui {

// --- Flex ---------------------------------------------------------------------------------

Column column(std::vector<Element> children) {
    return column_of(std::move(children));
}

Row row(std::vector<Element> children) {
    return row_of(std::move(children));
}

Column column_of(std::vector<Element> children) {
    Column c;
    for (Element& e : children)
        c.push(std::move(e));
    return c;
}

Row row_of(std::vector<Element> children) {
    Row r;
    for (Element& e : children)
        r.push(std::move(e));
    return r;
}

// One tree per child in the same order; layout() reads tree.children[i] for m_children[i].
std::vector<Tree> Flex::children() const {
    std::vector<Tree> trees;
    for (const Element& e : m_children)
        trees.push_back(Tree::of(e));
    return trees;
}

void Flex::diff(Tree& tree) {
    tree.diff_children(m_children);
}

// Lays out a row or column in four steps: children that do not fill, then filling ones, then those
// that stretch across, then positions. For a maximum of 300 and three children with spacing 10,
// the gaps take 20. If one child needs 80, then 200 is left, and portions of 1 and 3 get 50 and
// 150.
Node Flex::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    // The helpers below turn width and height into main and cross, so one algorithm serves both
    // directions.
    const bool horizontal = m_axis == Axis::Horizontal;
    auto main = [&](Size s) { return horizontal ? s.width : s.height; };
    auto cross = [&](Size s) { return horizontal ? s.height : s.width; };
    auto make = [&](float m, float c) { return horizontal ? Size{m, c} : Size{c, m}; };
    auto child_main = [&](const Element& e) { return horizontal ? e->width() : e->height(); };
    auto child_cross = [&](const Element& e) { return horizontal ? e->height() : e->width(); };

    Limits own =
        limits.max_width(m_max_width).max_height(m_max_height).width(m_width).height(m_height);
    Padding pad = m_padding.fit(own.max());
    float pad_main = horizontal ? pad.horizontal() : pad.vertical();
    float pad_cross = horizontal ? pad.vertical() : pad.horizontal();
    float max_main = std::max(0.0f, main(own.max()) - pad_main);
    float max_cross = std::max(0.0f, cross(own.max()) - pad_cross);
    const std::size_t n = m_children.size();
    float spacing = std::max(0.0f, finite_or_zero(m_spacing));
    // The gaps are reserved before any child is measured, so the children cannot take their room.
    float used = n > 1 ? spacing * float(n - 1) : 0;
    float cross_size = 0;
    float fill_total = 0;
    std::vector<Node> nodes(n);

    // 1. Children that do not fill take what they need, in order.
    for (std::size_t i = 0; i < n; ++i) {
        float factor = child_main(m_children[i]).fill_factor();
        // With an unbounded main axis there is no rest to share, so a filling child is measured
        // here like the others.
        if (factor > 0 && std::isfinite(max_main)) {
            fill_total += factor;
            continue;
        }
        // Each child is offered only what those before it left over, which can be nothing; order
        // therefore matters when space is short.
        Limits cl(make(0, 0), make(std::max(0.0f, max_main - used), max_cross));
        nodes[i] = m_children[i]->layout(tree.children[i], cl, context);
        used += main(nodes[i].size());
        cross_size = std::max(cross_size, cross(nodes[i].size()));
    }
    // 2. Filling children share the rest by their portions.
    float remaining = std::max(0.0f, max_main - used);
    // Above zero only when the main axis is bounded, so an infinite remainder is never divided.
    if (fill_total > 0) {
        for (std::size_t i = 0; i < n; ++i) {
            float factor = child_main(m_children[i]).fill_factor();
            if (!(factor > 0))
                continue;
            // The share is an upper limit with a minimum of 0. A child that takes less leaves its
            // rest unused, since the other shares do not grow.
            float share = remaining * factor / fill_total;
            Limits cl(make(0, 0), make(share, max_cross));
            nodes[i] = m_children[i]->layout(tree.children[i], cl, context);
            used += main(nodes[i].size());
            cross_size = std::max(cross_size, cross(nodes[i].size()));
        }
    }
    // Only now is the content known, which a shrinking axis takes its size from.
    Size size = own.resolve(m_width, m_height, make(used + pad_main, cross_size + pad_cross));
    float inner_cross = std::max(0.0f, cross(size) - pad_cross);
    // 3. Children that fill across get the final cross size.
    for (std::size_t i = 0; i < n; ++i) {
        // Matters mostly when the cross axis was unbounded: a filling Space measures 0 there, but
        // beside a text 120 wide it is laid out again at 120. Children that already fit are
        // skipped, as a second layout costs time and changes nothing.
        if (!child_cross(m_children[i]).is_fill() ||
            std::abs(cross(nodes[i].size()) - inner_cross) < 0.001f)
            continue;
        float m = main(nodes[i].size());
        // The main size is pinned to what was measured, so stretching across cannot upset the
        // space already shared out.
        Limits cl(make(m, 0), make(m, inner_cross));
        nodes[i] = m_children[i]->layout(tree.children[i], cl, context);
    }
    // 4. Positions.
    float at = horizontal ? pad.left : pad.top;
    float cross_start = horizontal ? pad.top : pad.left;
    for (std::size_t i = 0; i < n; ++i) {
        // Uses the measured size after any second layout. The position is relative to this widget,
        // padding included.
        float c = cross_start + align_offset(m_align, inner_cross, cross(nodes[i].size()));
        nodes[i].move_to(horizontal ? Point{at, c} : Point{c, at});
        at += main(nodes[i].size()) + spacing;
    }
    return Node(size, std::move(nodes));
}

void Flex::draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
                const Cursor& cursor) const {
    // The viewport shrinks along with the clip, so what the children take as visible agrees with
    // what will show.
    if (m_clip) {
        renderer.push_clip(node.bounds);
        DrawContext inner = context;
        inner.viewport = context.viewport.intersection(node.bounds);
        draw_children(m_children, tree, renderer, inner, node, cursor);
        renderer.pop_clip();
    } else {
        draw_children(m_children, tree, renderer, context, node, cursor);
    }
}

void Flex::operate(Tree& tree, const Node& node, Operation& operation) {
    operate_children(m_children, tree, node, operation);
}

Status Flex::on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                      Shell& shell) {
    return dispatch_children(m_children, tree, event, node, cursor, shell);
}

Interaction Flex::mouse_interaction(const Tree& tree, const Node& node,
                                    const Cursor& cursor) const {
    return children_interaction(m_children, tree, node, cursor);
}

void Flex::overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) {
    children_overlays(m_children, tree, node, translation, out);
}

bool Flex::is_opaque_at(const Tree& tree, const Node& node, Point point) const {
    return children_opaque_at(m_children, tree, node, point);
}

void Flex::dump(const Tree& tree, const Node& node, DumpNode& out) const {
    dump_children(m_children, tree, node, out);
}

// --- Container ----------------------------------------------------------------------------

Container::Container(Element content) {
    // The single child sits in a list so the helpers for many children serve here too; index 0 is
    // relied on throughout.
    m_content.push_back(std::move(content));
}

std::vector<Tree> Container::children() const {
    return {Tree::of(m_content[0])};
}

void Container::diff(Tree& tree) {
    tree.diff_children(m_content);
}

namespace {
// Kept in the state tree and not in the widget, because the widget is replaced on a rebuild.
struct ContainerState {
    bool hovered = false;
};
} // namespace

std::type_index Container::tag() const {
    return typeid(ContainerState);
}
State Container::state() const {
    return State::make(ContainerState{});
}

// A style that depends on the status wins over a plain one; with neither, the default style is
// used.
ContainerStyle Container::resolved_style(const Theme& theme, ContainerStatus status) const {
    if (m_status_style)
        return m_status_style(theme, status);
    return m_style ? m_style(theme) : ContainerStyle{};
}

// For callers that know no cursor: they see the style as it is when not hovered.
ContainerStyle Container::resolved_style(const Theme& theme) const {
    return resolved_style(theme, ContainerStatus::Active);
}

Node Container::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    // Remembered for is_opaque_at() and dump(), which are given no context. Only the pointer is
    // kept, so the theme must outlive its use there.
    m_theme = context.theme;
    Limits own =
        limits.max_width(m_max_width).max_height(m_max_height).width(m_width).height(m_height);
    Padding pad = m_padding.fit(own.max());
    Limits inner = own.shrink({pad.horizontal(), pad.vertical()}).loose();
    // The child is measured before the box, in the space the padding leaves, because a shrinking
    // box takes its size from the child plus padding.
    Node child = m_content[0]->layout(tree.children[0], inner, context);
    Size size =
        own.resolve(m_width, m_height,
                    {child.size().width + pad.horizontal(), child.size().height + pad.vertical()});
    // A box held smaller than its padding leaves no inner space; it must not go negative and skew
    // the alignment.
    float iw = std::max(0.0f, size.width - pad.horizontal());
    float ih = std::max(0.0f, size.height - pad.vertical());
    child.move_to({pad.left + align_offset(m_align_x, iw, child.size().width),
                   pad.top + align_offset(m_align_y, ih, child.size().height)});
    std::vector<Node> kids;
    kids.push_back(std::move(child));
    return Node(size, std::move(kids));
}

void Container::draw(const Tree& tree, Renderer& renderer, const DrawContext& context,
                     const Node& node, const Cursor& cursor) const {
    // The hovered look follows the cursor passed in, not the stored flag. Under an opaque layer of
    // a stack that cursor is a levitated one.
    ContainerStatus status = m_status_style && cursor.is_over(node.bounds)
                                 ? ContainerStatus::Hovered
                                 : ContainerStatus::Active;
    ContainerStyle style = resolved_style(context.theme, status);
    renderer.fill_quad(node.bounds, Quad{style.background, style.border, style.shadow});
    DrawContext inner = context;
    // Set on a copy of the context, so the colour reaches the content but not the widgets beside
    // this box.
    if (style.text_color)
        inner.text_color = *style.text_color;
    if (m_clip) {
        // A rounded box clips its content to its corners (sheets, cards).
        renderer.push_clip(node.bounds, style.border.radius);
        inner.viewport = context.viewport.intersection(node.bounds);
    }
    // Drawn after the background and within the clip pushed above, which must be popped again
    // whenever it was pushed.
    draw_children(m_content, tree, renderer, inner, node, cursor);
    if (m_clip)
        renderer.pop_clip();
}

void Container::operate(Tree& tree, const Node& node, Operation& operation) {
    operate_children(m_content, tree, node, operation);
}

// A container never captures by itself, so mouse areas around it still see presses; a
// background hides the layers beneath it in a stack (see Stack::layer_cursors).
Status Container::on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                           Shell& shell) {
    // Runs before the children get the event, so hover stays right even if one of them captures
    // it. A leave event still comes with the last cursor position, so it is ruled out by name;
    // otherwise the box would stay hovered.
    if (m_status_style && is_mouse_event(event))
        track_hover(tree.state_as<ContainerState>().hovered,
                    cursor.is_over(node.bounds) && !std::holds_alternative<CursorLeft>(event),
                    shell);
    return dispatch_children(m_content, tree, event, node, cursor, shell);
}

Interaction Container::mouse_interaction(const Tree& tree, const Node& node,
                                         const Cursor& cursor) const {
    return children_interaction(m_content, tree, node, cursor);
}

void Container::overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) {
    children_overlays(m_content, tree, node, translation, out);
}

const Theme& Container::theme() const {
    // Used when no layout has supplied a theme yet.
    static const Theme fallback;
    return m_theme ? *m_theme : fallback;
}

bool Container::is_opaque_at(const Tree& tree, const Node& node, Point point) const {
    // Any background with alpha above 0 counts as opaque, even a faint tint. Without one, the
    // point is opaque only where the content says so.
    if (node.bounds.contains(point) && (m_style || m_status_style)) {
        ContainerStyle style = resolved_style(theme());
        if (style.background && style.background->a > 0)
            return true;
    }
    return children_opaque_at(m_content, tree, node, point);
}

void Container::dump(const Tree& tree, const Node& node, DumpNode& out) const {
    // Reports the colours of the unhovered style, so a dump does not depend on where the cursor
    // is.
    ContainerStyle style = resolved_style(theme());
    if (style.background)
        out.colors.emplace_back("background", *style.background);
    if (style.text_color)
        out.colors.emplace_back("text", *style.text_color);
    if (style.border.width > 0)
        out.colors.emplace_back("border", style.border.color);
    dump_children(m_content, tree, node, out);
}

// --- Space --------------------------------------------------------------------------------

Node Space::layout(Tree&, const Limits& limits, LayoutContext&) {
    // With no content to measure, a shrinking side becomes 0 unless the limits demand more.
    return Node(limits.width(m_width).height(m_height).resolve(m_width, m_height, {0, 0}));
}

// --- Stack --------------------------------------------------------------------------------

std::vector<Tree> Stack::children() const {
    std::vector<Tree> trees;
    // m_keys runs parallel to m_children, with an empty entry for a layer that has no key. The key
    // lets a layer's state be told apart by name and not by position alone.
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        trees.push_back(Tree::of(m_children[i]));
        if (!m_keys[i].empty())
            trees.back().key = "layer:" + m_keys[i];
    }
    return trees;
}

void Stack::diff(Tree& tree) {
    tree.diff_children(m_children, m_keys);
}

Node Stack::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    Limits own = limits.width(m_width).height(m_height);
    std::vector<Node> nodes;
    if (m_children.empty())
        return Node(own.resolve(m_width, m_height, {0, 0}));
    // The first layer alone decides the size under the stack's own limits. Later ones get that
    // size as their maximum: over a base of 400 by 300, a layer asking for a width of 500 is held
    // to 400.
    nodes.push_back(m_children[0]->layout(tree.children[0], own, context));
    Size size = own.resolve(m_width, m_height, nodes[0].size());
    Limits layer({0, 0}, size);
    for (std::size_t i = 1; i < m_children.size(); ++i)
        nodes.push_back(m_children[i]->layout(tree.children[i], layer, context));
    return Node(size, std::move(nodes));
}

// Gives each layer its cursor, from the top down. With three layers and the middle one opaque at
// the point, the top and middle get the real cursor and the bottom a levitated one. The opaque
// layer itself keeps the real cursor, since covered is set only after its own is stored.
std::vector<Cursor> Stack::layer_cursors(const Tree& tree, const Node& node,
                                         const Cursor& cursor) const {
    std::vector<Cursor> cursors(m_children.size(), cursor);
    bool covered = false;
    for (std::size_t i = m_children.size(); i-- > 0;) {
        cursors[i] = covered ? cursor.levitated() : cursor;
        // The test stops at the first opaque layer, as everything below is covered anyway. A
        // cursor that is absent or already levitating covers nothing new.
        if (!covered && cursor.point && !cursor.levitating &&
            m_children[i]->is_opaque_at(tree.children[i], node.children[i], *cursor.point))
            covered = true;
    }
    return cursors;
}

void Stack::draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
                 const Cursor& cursor) const {
    // The same cursors are computed for drawing, events and interaction, so a covered layer does
    // not look hovered while refusing clicks.
    std::vector<Cursor> cursors = layer_cursors(tree, node, cursor);
    for (std::size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->draw(tree.children[i], renderer, context, node.children[i], cursors[i]);
}

void Stack::operate(Tree& tree, const Node& node, Operation& operation) {
    operate_children(m_children, tree, node, operation);
}

Status Stack::on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                       Shell& shell) {
    std::vector<Cursor> cursors = layer_cursors(tree, node, cursor);
    // Goes opposite to the drawing order, so the layer on top answers first. Once one captures the
    // event, those below do not get it at all; otherwise they do, with the levitated cursor if
    // covered.
    for (std::size_t i = m_children.size(); i-- > 0;) {
        if (m_children[i]->on_event(tree.children[i], event, node.children[i], cursors[i], shell) ==
            Status::Captured)
            return Status::Captured;
    }
    return Status::Ignored;
}

Interaction Stack::mouse_interaction(const Tree& tree, const Node& node,
                                     const Cursor& cursor) const {
    std::vector<Cursor> cursors = layer_cursors(tree, node, cursor);
    // The topmost layer with an answer decides the pointer, and a layer answering None lets the
    // ones below speak.
    for (std::size_t i = m_children.size(); i-- > 0;) {
        Interaction it =
            m_children[i]->mouse_interaction(tree.children[i], node.children[i], cursors[i]);
        if (it != Interaction::None)
            return it;
    }
    return Interaction::None;
}

void Stack::overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) {
    children_overlays(m_children, tree, node, translation, out);
}

bool Stack::is_opaque_at(const Tree& tree, const Node& node, Point point) const {
    return children_opaque_at(m_children, tree, node, point);
}

void Stack::dump(const Tree& tree, const Node& node, DumpNode& out) const {
    dump_children(m_children, tree, node, out);
}

// --- Responsive ---------------------------------------------------------------------------

namespace {
// The content is not known until layout, so its state cannot be among the ordinary children. It
// lives in this widget's own state and so carries over when the content is built again.
struct ResponsiveState {
    Tree holder; // its one child is the content's tree
};
} // namespace

std::type_index Responsive::tag() const {
    return typeid(ResponsiveState);
}
State Responsive::state() const {
    return State::make(ResponsiveState{});
}

Node Responsive::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    // Takes all the room offered; on an unbounded side that falls back to the content size given
    // here, 0.
    Size size = limits.resolve(Length::fill(), Length::fill(), {0, 0});
    m_content.clear();
    // The view is called on every layout, so it can return a different tree for each size.
    m_content.push_back(m_view(size));
    Tree& holder = tree.state_as<ResponsiveState>().holder;
    // Fits the kept state to the new content and must come before layout, which reads
    // holder.children[0]; on the first layout the holder is still empty.
    holder.diff_children(m_content);
    std::vector<Node> kids;
    kids.push_back(m_content[0]->layout(holder.children[0], Limits({0, 0}, size), context));
    return Node(size, std::move(kids));
}

void Responsive::draw(const Tree& tree, Renderer& renderer, const DrawContext& context,
                      const Node& node, const Cursor& cursor) const {
    // Until layout() has built the content there is nothing to draw, and the holder has no child
    // tree to index. The other passes guard against the same case.
    if (!m_content.empty())
        draw_children(m_content, tree.state_as<ResponsiveState>().holder, renderer, context, node,
                      cursor);
}

void Responsive::operate(Tree& tree, const Node& node, Operation& operation) {
    // An operation that arrives before the first layout therefore finds no widgets inside, and a
    // query by id comes back empty.
    if (!m_content.empty())
        operate_children(m_content, tree.state_as<ResponsiveState>().holder, node, operation);
}

Status Responsive::on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                            Shell& shell) {
    // Passed on as ignored, so widgets around this one can still handle the event.
    if (m_content.empty())
        return Status::Ignored;
    return dispatch_children(m_content, tree.state_as<ResponsiveState>().holder, event, node,
                             cursor, shell);
}

Interaction Responsive::mouse_interaction(const Tree& tree, const Node& node,
                                          const Cursor& cursor) const {
    if (m_content.empty())
        return Interaction::None;
    return children_interaction(m_content, tree.state_as<ResponsiveState>().holder, node, cursor);
}

void Responsive::overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) {
    if (!m_content.empty())
        children_overlays(m_content, tree.state_as<ResponsiveState>().holder, node, translation,
                          out);
}

bool Responsive::is_opaque_at(const Tree& tree, const Node& node, Point point) const {
    // The widget paints nothing of its own, so it covers a point only where its content does.
    return !m_content.empty() &&
           children_opaque_at(m_content, tree.state_as<ResponsiveState>().holder, node, point);
}

void Responsive::dump(const Tree& tree, const Node& node, DumpNode& out) const {
    if (!m_content.empty())
        dump_children(m_content, tree.state_as<ResponsiveState>().holder, node, out);
}

} // namespace darv::ui
