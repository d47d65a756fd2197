/*
 * Three widgets that size themselves from their own width and height and leave the painting to
 * others. The canvas asks its program for geometry on each draw and passes it events along with
 * the state kept in the tree; the other two hand a stored handle or primitive straight to the
 * renderer. In each, layout resolves the lengths within the limits, and draw and dump then work
 * from the node or the widget's own fields.
 */
#include "darv/ui/canvas.h"

#include "darv/ui/renderer.h"
#include "svg_data.h"

namespace darv::ui {

// There is no natural size to fall back on: resolve is given 0 by 0, so the extent has to come
// from the lengths and the limits.
Node Canvas::layout(Tree&, const Limits& limits, LayoutContext&) {
    return Node(limits.width(m_width).height(m_height).resolve(m_width, m_height, {0, 0}));
}

void Canvas::draw(const Tree& tree, Renderer& renderer, const DrawContext&, const Node& node,
                  const Cursor& cursor) const {
    // The program sees the bounds in window terms, but its shapes are placed relative to the
    // node's top left corner.
    Geometry g = m_program->draw_any(tree.state, node.bounds, cursor);
    if (!g.empty())
        renderer.draw_geometry(g, node.bounds.position());
}

Status Canvas::on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                        Shell& shell) {
    std::optional<CanvasAction> action =
        m_program->update_any(tree.state, event, node.bounds, cursor);
    // A canvas may draw from the pointer without saying so: moves over it always draw.
    if (std::holds_alternative<CursorMoved>(event) && cursor.is_over(node.bounds))
        shell.request_redraw();
    // A redraw requested above for a pointer move stands even when the program returns no action.
    if (!action)
        return Status::Ignored;
    if (action->message)
        shell.publish(std::move(*action->message));
    // An action without a time redraws at once, even if it only carries a message.
    if (action->redraw_at)
        shell.request_redraw_at(*action->redraw_at);
    else
        shell.request_redraw();
    return action->capture ? Status::Captured : Status::Ignored;
}

Interaction Canvas::mouse_interaction(const Tree& tree, const Node& node,
                                      const Cursor& cursor) const {
    return m_program->interaction_any(tree.state, node.bounds, cursor);
}

void Canvas::dump(const Tree& tree, const Node& node, DumpNode& out) const {
    out.text =
        std::to_string(m_program->draw_any(tree.state, node.bounds, Cursor{}).size()) + " shapes";
}

Node Svg::layout(Tree&, const Limits& limits, LayoutContext&) {
    // 16 by 16 is used when the handle is invalid or the picture states no size of its own.
    Size intrinsic{16, 16};
    if (m_handle.is_valid() && m_handle.data()->has_intrinsic)
        intrinsic = {float(m_handle.data()->intrinsic_width),
                     float(m_handle.data()->intrinsic_height)};
    return Node(limits.width(m_width).height(m_height).resolve(m_width, m_height, intrinsic));
}

void Svg::draw(const Tree&, Renderer& renderer, const DrawContext&, const Node& node,
               const Cursor&) const {
    renderer.draw_svg(m_handle, node.bounds, m_color);
}

void Svg::dump(const Tree&, const Node&, DumpNode& out) const {
    if (m_color)
        out.colors.emplace_back("tint", *m_color);
}

Node PageWidget::layout(Tree&, const Limits& limits, LayoutContext&) {
    Length w = Length::fixed(m_width), h = Length::fixed(m_height);
    return Node(limits.width(w).height(h).resolve(w, h, {m_width, m_height}));
}

void PageWidget::draw(const Tree&, Renderer& renderer, const DrawContext&, const Node& node,
                      const Cursor&) const {
    renderer.draw_page(m_primitive, node.bounds);
}

void PageWidget::dump(const Tree&, const Node&, DumpNode& out) const {
    out.text = "page " + std::to_string(m_primitive.key);
}

} // namespace darv::ui
