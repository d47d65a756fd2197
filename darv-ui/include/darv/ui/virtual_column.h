#pragma once

// A column of many rows of unknown height, as the content of a vertical scrollable, that builds
// and lays out only the rows near the view. Each row is measured the first time it is laid out;
// rows never laid out count with an estimated height until they are. So that the estimates never
// show, the rows in view keep their places on the screen when rows above them are measured (the
// column asks the scrollable for the offset that keeps them there), and a row asked for with
// `Task::scroll_to_row` is measured, with the rows around it, before the frame that shows it.
// Once every row above a row has been measured, it sits where a whole column would put it.
//
// Rows are kept by key: a row whose key stays the same is neither built nor laid out again (its
// key stands for everything it shows, as a `Lazy`'s does), so an update elsewhere in the view
// costs the column only its keys. `build` runs while the column lays out, which can be after an
// event that only scrolled; it must draw on what it captured, not on state an update may change.
//
// The column must be the scrollable's content itself: the offset it is told is its own.

#include "darv/ui/builder.h"
#include "darv/ui/widget.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace darv::ui {

class VirtualColumn : public Widget {
public:
    VirtualColumn(std::vector<std::uint64_t> keys, std::function<Element(std::size_t)> build);

    std::string_view kind() const override { return "virtual-column"; }
    Length width() const override { return m_width; }
    Length height() const override { return Length::shrink(); }
    std::type_index tag() const override;
    State state() const override;
    Node layout(Tree& tree, const Limits& limits, LayoutContext& context) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
              const Cursor& cursor) const override;
    void operate(Tree& tree, const Node& node, Operation& operation) override;
    Status on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                    Shell& shell) override;
    Interaction mouse_interaction(const Tree& tree, const Node& node,
                                  const Cursor& cursor) const override;
    void overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) override;
    bool is_opaque_at(const Tree& tree, const Node& node, Point point) const override;
    void dump(const Tree& tree, const Node& node, DumpNode& out) const override;

    DARV_UI_SET(VirtualColumn, spacing, float, m_spacing)
    DARV_UI_SET(VirtualColumn, width, Length, m_width)
    // The height counted for a row not laid out yet.
    DARV_UI_SET(VirtualColumn, estimated_height, float, m_estimate)
    // The same, row by row, for rows whose heights are known before they are built (rows past
    // the list's end count `estimated_height`). Rows of known height sit where a whole column
    // would put them before any is laid out, so an offset worked out from them is exact.
    DARV_UI_SET(VirtualColumn, estimated_heights, std::vector<float>, m_estimates)
    // How far above and below the view rows are built, so that a short scroll finds them ready.
    DARV_UI_SET(VirtualColumn, margin, float, m_margin)

private:
    std::vector<std::uint64_t> m_keys;
    std::function<Element(std::size_t)> m_build;
    float m_spacing = 0;
    Length m_width = Length::fill();
    float m_estimate = 80;
    std::vector<float> m_estimates;
    float m_margin = 600;
};

inline VirtualColumn virtual_column(std::vector<std::uint64_t> keys,
                                    std::function<Element(std::size_t)> build) {
    return VirtualColumn(std::move(keys), std::move(build));
}

} // namespace darv::ui
