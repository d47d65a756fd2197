#include "darv/ui/flow.h"

#include "darv/ui/renderer.h"

#include <algorithm>
#include <cmath>

namespace darv::ui {

Flow flow(std::vector<Element> children) {
    Flow f;
    for (Element& e : children)
        f.push(std::move(e));
    return f;
}

Node Flow::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    Limits own =
        limits.max_width(m_max_width).max_height(m_max_height).width(m_width).height(m_height);
    Padding pad = m_padding.fit(own.max());
    const float max_width = std::max(0.0f, own.max().width - pad.horizontal());
    const float spacing = std::max(0.0f, finite_or_zero(m_spacing));
    const float line_gap = std::max(0.0f, finite_or_zero(m_line_spacing));
    const std::size_t n = m_children.size();
    auto is_separator = [&](std::size_t i) { return m_separated && i % 2 == 1; };

    // 1. Every child at its own size, an item wider than the line limited to it.
    std::vector<Node> nodes(n);
    for (std::size_t i = 0; i < n; ++i) {
        Limits cl(Size{0, 0}, Size{max_width, unbounded});
        nodes[i] = m_children[i]->layout(tree.children[i], cl, context);
    }

    // 2. Lines, greedily: an item joins the line when it fits there together with the
    // separator before it; otherwise it opens a new line and that separator is left out.
    struct Line {
        std::vector<std::size_t> shown;
        float width = 0;
        float height = 0;
    };
    std::vector<Line> lines;
    std::vector<bool> hidden(n, false);
    // With `keeps_last` on one line the last item's room is set aside before the others are
    // placed, and it joins the first line after them.
    const bool reserve_last = m_keeps_last && m_max_lines == 1 && n > 0;
    float reserved = reserve_last ? nodes[n - 1].size().width + spacing : 0;
    if (reserve_last && m_separated && n > 1 && is_separator(n - 2))
        reserved += nodes[n - 2].size().width + spacing;
    const float line_limit = std::max(0.0f, max_width - reserved);
    for (std::size_t i = 0; i < (reserve_last ? n - 1 : n); ++i) {
        if (is_separator(i))
            continue;
        const float w = nodes[i].size().width;
        const bool after_separator = m_separated && i > 0;
        const float join = after_separator ? spacing + nodes[i - 1].size().width + spacing + w
                                           : spacing + w;
        if (!lines.empty() && !lines.back().shown.empty() &&
            lines.back().width + join <= line_limit + 0.5f) {
            Line& line = lines.back();
            if (after_separator) {
                line.shown.push_back(i - 1);
                line.height = std::max(line.height, nodes[i - 1].size().height);
            }
            line.shown.push_back(i);
            line.width += join;
            line.height = std::max(line.height, nodes[i].size().height);
            continue;
        }
        if (after_separator)
            hidden[i - 1] = true;
        // On a line of its own, an item that does not fit the room left beside the last item
        // is left out too.
        if (reserve_last && w > line_limit + 0.5f) {
            hidden[i] = true;
            lines.push_back({{}, 0, 0});
            continue;
        }
        lines.push_back({{i}, w, nodes[i].size().height});
    }
    // A trailing separator without an item after it never shows.
    if (m_separated && n > 0 && is_separator(n - 1))
        hidden[n - 1] = true;
    // Lines past the limit are left out with every item on them.
    if (m_max_lines > 0 && lines.size() > m_max_lines) {
        for (std::size_t k = m_max_lines; k < lines.size(); ++k)
            for (std::size_t i : lines[k].shown)
                hidden[i] = true;
        lines.resize(m_max_lines);
    }
    if (reserve_last) {
        if (lines.empty())
            lines.push_back({{}, 0, 0});
        Line& line = lines.front();
        const std::size_t last = n - 1;
        if (!line.shown.empty()) {
            if (m_separated && is_separator(last - 1) && !is_separator(last)) {
                hidden[last - 1] = false;
                line.shown.push_back(last - 1);
                line.width += spacing + nodes[last - 1].size().width;
                line.height = std::max(line.height, nodes[last - 1].size().height);
            }
            line.width += spacing;
        } else if (m_separated && last > 0) {
            hidden[last - 1] = true;
        }
        line.shown.push_back(last);
        line.width += nodes[last].size().width;
        line.height = std::max(line.height, nodes[last].size().height);
    }

    float content_width = 0;
    float content_height = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        content_width = std::max(content_width, lines[k].width);
        content_height += lines[k].height + (k > 0 ? line_gap : 0);
    }
    Size size = own.resolve(m_width, m_height,
                            Size{content_width + pad.horizontal(), content_height + pad.vertical()});
    const float inner_width = std::max(0.0f, size.width - pad.horizontal());

    // 3. Positions, each line from the start side.
    float y = pad.top;
    for (const Line& line : lines) {
        float x = 0;
        for (std::size_t i : line.shown) {
            const Size s = nodes[i].size();
            const float left = m_reversed ? inner_width - x - s.width : x;
            nodes[i].move_to(
                Point{pad.left + left, y + align_offset(m_align, line.height, s.height)});
            x += s.width + spacing;
        }
        y += line.height + line_gap;
    }
    // A separator left out keeps its subtree, so that its widgets find the nodes they expect,
    // but every box of it is empty.
    auto collapse = [](auto& self, Node& node) -> void {
        node.bounds = Rectangle{0, 0, 0, 0};
        for (Node& child : node.children)
            self(self, child);
    };
    for (std::size_t i = 0; i < n; ++i)
        if (hidden[i])
            collapse(collapse, nodes[i]);
    return Node(size, std::move(nodes));
}

void Flow::draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
                const Cursor& cursor) const {
    // A separator left out has no size; unlike other empty children it must not be drawn.
    for (std::size_t i = 0; i < m_children.size() && i < node.children.size(); ++i) {
        const Node& child = node.children[i];
        const bool left_out = child.bounds.width == 0 && child.bounds.height == 0;
        if (left_out || !child.bounds.intersects(context.viewport))
            continue;
        m_children[i]->draw(tree.children[i], renderer, context, child, cursor);
    }
}

} // namespace darv::ui
