#include "darv/ui/virtual_column.h"

#include "darv/ui/layout_widgets.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace darv::ui {

namespace {

// A row once built: its widgets, their state, and its layout for the width and text size it was
// laid out at, with child positions relative.
struct BuiltRow {
    Element element;
    Tree tree;
    std::optional<Node> node;
    float width = 0;
    float text_size = 0;
};

struct ColumnState {
    std::vector<std::uint64_t> keys;
    // By row key. A row's height is known once it has a laid-out node.
    std::unordered_map<std::uint64_t, std::shared_ptr<BuiltRow>> rows;
    // The rows of the last layout, in the order of the node's children.
    std::vector<std::shared_ptr<BuiltRow>> shown;
};

bool laid_out_for(const BuiltRow& row, float width, float text_size) {
    return row.node && row.width == width && row.text_size == text_size;
}

} // namespace

VirtualColumn::VirtualColumn(std::vector<std::uint64_t> keys,
                             std::function<Element(std::size_t)> build)
    : m_keys(std::move(keys)), m_build(std::move(build)) {}

std::type_index VirtualColumn::tag() const { return typeid(ColumnState); }

State VirtualColumn::state() const { return State::make(ColumnState{}); }

// 1. Rows whose key is gone are let go; the rest keep their widgets and measurements.
// 2. The top of every row follows from the heights known and the estimate for the others.
// 3. The view's place is fixed by an anchor: the row asked for, or else the first row in view,
//    which keeps its distance from the top of the view.
// 4. The rows within the margin of the view are laid out; where that measured rows for the
//    first time, the tops move, so the view is placed again by its anchor until no row near
//    it is new. This ends: every pass measures at least one row for good.
// 5. The offset that keeps the anchor in place goes back to the scrollable.
Node VirtualColumn::layout(Tree& tree, const Limits& limits, LayoutContext& context) {
    ColumnState& s = tree.state_as<ColumnState>();
    // The rows' own scrollables have their own ports.
    ScrollPort* port = std::exchange(context.scroll, nullptr);
    const Limits own = limits.width(m_width);
    const float width = own.max().width;
    const float text_size = context.default_text_size;
    const float spacing = std::max(0.0f, finite_or_zero(m_spacing));
    const float estimate = std::max(0.0f, finite_or_zero(m_estimate));
    const std::size_t n = m_keys.size();

    // 1.
    if (s.keys != m_keys) {
        std::unordered_map<std::uint64_t, std::shared_ptr<BuiltRow>> kept;
        kept.reserve(n);
        for (std::uint64_t key : m_keys)
            if (auto found = s.rows.find(key); found != s.rows.end())
                kept.emplace(key, found->second);
        s.rows = std::move(kept);
        s.keys = m_keys;
    }
    std::vector<BuiltRow*> rows(n, nullptr);
    for (std::size_t i = 0; i < n; ++i)
        if (auto found = s.rows.find(m_keys[i]); found != s.rows.end())
            rows[i] = found->second.get();

    const auto height_of = [&](std::size_t i) {
        const BuiltRow* r = rows[i];
        if (r && laid_out_for(*r, width, text_size))
            return r->node->size().height;
        return i < m_estimates.size() ? std::max(0.0f, finite_or_zero(m_estimates[i])) : estimate;
    };
    const auto measure = [&](std::size_t i) {
        std::shared_ptr<BuiltRow>& slot = s.rows[m_keys[i]];
        if (!slot) {
            auto built = std::make_shared<BuiltRow>();
            built->element = m_build ? m_build(i) : Element();
            if (!built->element)
                built->element = Element(space(Length::fill(), Length(0.0f)));
            built->tree = Tree::of(built->element);
            slot = std::move(built);
            rows[i] = slot.get();
        }
        BuiltRow& r = *slot;
        if (laid_out_for(r, width, text_size))
            return false;
        Limits row_limits({0, 0}, {width, unbounded});
        r.node = r.element->layout(r.tree, row_limits, context);
        r.width = width;
        r.text_size = text_size;
        return true;
    };

    // 2.
    std::vector<float> tops(n + 1, 0);
    const auto place = [&] {
        for (std::size_t i = 0; i < n; ++i)
            tops[i + 1] = tops[i] + height_of(i) + spacing;
    };
    place();
    const auto total = [&] { return n > 0 ? tops[n] - spacing : 0.0f; };

    std::size_t first = 0;
    std::size_t end = n;
    if (port && std::isfinite(port->extent) && n > 0) {
        port->follows_offset = true;
        const float extent = std::max(0.0f, port->extent);
        const auto clamp_offset = [&](float y) {
            return std::clamp(y, 0.0f, std::max(0.0f, total() - extent));
        };
        // 3.
        std::size_t anchor = 0;
        float anchor_at = 0; // the anchor's top less the offset
        if (port->row) {
            anchor = std::min(*port->row, n - 1);
        } else {
            const float offset = clamp_offset(finite_or_zero(port->offset));
            while (anchor + 1 < n && tops[anchor + 1] <= offset)
                ++anchor;
            anchor_at = tops[anchor] - offset;
        }
        // 4.
        float offset = 0;
        for (;;) {
            offset = clamp_offset(tops[anchor] - anchor_at);
            const float from = offset - m_margin;
            const float to = offset + extent + m_margin;
            first = static_cast<std::size_t>(
                std::upper_bound(tops.begin() + 1, tops.end(), from) - tops.begin() - 1);
            end = first;
            bool measured = false;
            for (; end < n && (end == first || tops[end] < to); ++end)
                measured = measure(end) || measured;
            if (!measured)
                break;
            place();
        }
        // 5.
        if (port->row || offset != port->offset)
            port->request = offset;
    }

    std::vector<Node> nodes;
    nodes.reserve(end - first);
    s.shown.clear();
    float widest = 0;
    for (std::size_t i = first; i < end; ++i) {
        measure(i);
        const std::shared_ptr<BuiltRow>& row = s.rows[m_keys[i]];
        Node node = *row->node;
        node.move_to({0, tops[i]});
        widest = std::max(widest, node.size().width);
        nodes.push_back(std::move(node));
        s.shown.push_back(row);
    }
    context.scroll = port;
    return Node(own.resolve(m_width, Length::shrink(), {widest, total()}), std::move(nodes));
}

void VirtualColumn::draw(const Tree& tree, Renderer& renderer, const DrawContext& context,
                         const Node& node, const Cursor& cursor) const {
    const ColumnState& s = tree.state_as<ColumnState>();
    for (std::size_t i = 0; i < s.shown.size() && i < node.children.size(); ++i) {
        const Node& child = node.children[i];
        if (!child.bounds.intersects(context.viewport))
            continue;
        s.shown[i]->element->draw(s.shown[i]->tree, renderer, context, child, cursor);
    }
}

void VirtualColumn::operate(Tree& tree, const Node& node, Operation& operation) {
    ColumnState& s = tree.state_as<ColumnState>();
    for (std::size_t i = 0; i < s.shown.size() && i < node.children.size(); ++i)
        s.shown[i]->element->operate(s.shown[i]->tree, node.children[i], operation);
}

Status VirtualColumn::on_event(Tree& tree, const Event& event, const Node& node,
                               const Cursor& cursor, Shell& shell) {
    ColumnState& s = tree.state_as<ColumnState>();
    // A row's handler may lead to a new layout; the rows of this one stay alive meanwhile.
    const std::vector<std::shared_ptr<BuiltRow>> shown = s.shown;
    Status status = Status::Ignored;
    for (std::size_t i = 0; i < shown.size() && i < node.children.size(); ++i)
        if (shown[i]->element->on_event(shown[i]->tree, event, node.children[i], cursor, shell) ==
            Status::Captured)
            status = Status::Captured;
    return status;
}

Interaction VirtualColumn::mouse_interaction(const Tree& tree, const Node& node,
                                             const Cursor& cursor) const {
    const ColumnState& s = tree.state_as<ColumnState>();
    Interaction best = Interaction::None;
    for (std::size_t i = 0; i < s.shown.size() && i < node.children.size(); ++i)
        best = std::max(best, s.shown[i]->element->mouse_interaction(s.shown[i]->tree,
                                                                     node.children[i], cursor));
    return best;
}

void VirtualColumn::overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) {
    ColumnState& s = tree.state_as<ColumnState>();
    for (std::size_t i = 0; i < s.shown.size() && i < node.children.size(); ++i)
        s.shown[i]->element->overlay(s.shown[i]->tree, node.children[i], translation, out);
}

bool VirtualColumn::is_opaque_at(const Tree& tree, const Node& node, Point point) const {
    const ColumnState& s = tree.state_as<ColumnState>();
    for (std::size_t i = 0; i < s.shown.size() && i < node.children.size(); ++i)
        if (s.shown[i]->element->is_opaque_at(s.shown[i]->tree, node.children[i], point))
            return true;
    return false;
}

void VirtualColumn::dump(const Tree& tree, const Node& node, DumpNode& out) const {
    const ColumnState& s = tree.state_as<ColumnState>();
    for (std::size_t i = 0; i < s.shown.size() && i < node.children.size(); ++i)
        out.children.push_back(
            dump_element(s.shown[i]->element, s.shown[i]->tree, node.children[i]));
}

} // namespace darv::ui
