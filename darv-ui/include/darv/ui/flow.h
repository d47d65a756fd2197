#pragma once

// A row of items that wraps onto further lines, as the words of a paragraph do.

#include "darv/ui/layout_widgets.h"

namespace darv::ui {

// Items side by side that move to a new line where the next one does not fit: for a status of
// several figures that must never be cut. When `separated`, the children alternate item,
// separator, item, ...; a separator shows only between two items on the same line, so no line
// starts or ends with one. `reversed` fills each line from the right (right-to-left reading).
// `spacing` is between neighbours on a line, `line_spacing` between lines; `align_y` aligns
// the children of a line. With `max_lines` (0: any number) the items that would open a further
// line are left out whole, so the first items are the ones that always show; with `keeps_last`
// on a single line the last item shows first of all, and the items before it give way to it.
class Flow : public Flex {
public:
    Flow() : Flex(Axis::Horizontal) {}
    std::string_view kind() const override { return "flow"; }
    Node layout(Tree& tree, const Limits& limits, LayoutContext& context) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
              const Cursor& cursor) const override;
    DARV_UI_FLEX_SETTERS(Flow)
    DARV_UI_SET(Flow, align_y, Alignment, m_align)
    DARV_UI_SET(Flow, line_spacing, float, m_line_spacing)
    DARV_UI_SET(Flow, separated, bool, m_separated)
    DARV_UI_SET(Flow, reversed, bool, m_reversed)
    DARV_UI_SET(Flow, max_lines, std::size_t, m_max_lines)
    DARV_UI_SET(Flow, keeps_last, bool, m_keeps_last)

private:
    float m_line_spacing = 0;
    bool m_separated = false;
    bool m_reversed = false;
    std::size_t m_max_lines = 0;
    bool m_keeps_last = false;
};

Flow flow(std::vector<Element> children);

} // namespace darv::ui
