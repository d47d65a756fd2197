/*
 * Shows one piece of content through a view whose size comes from its own width and height
 * settings and not from the content. The setters configure it before it joins the tree; afterwards
 * layout, events and operations work on the Tree passed to them. Scroll positions leave it as
 * Viewport values, which the on_scroll mapper turns into messages, and come back in as the
 * absolute or relative offsets of scroll operations.
 */
#pragma once

// A scrolled view of larger content, vertical, horizontal or both, with scrollbars. It
// reports its viewport when scrolled and whenever its bounds or content size change (also on
// the first frame), and answers scroll operations by id.

#include "darv/ui/builder.h"
#include "darv/ui/operation.h"
#include "darv/ui/widget.h"

namespace darv::ui {

// Compares member by member with exact float equality, so the smallest change in offset or size
// makes two viewports differ.
struct Viewport {
    Vector offset; // absolute, from the start edges
    Rectangle bounds;
    Rectangle content_bounds;

    bool operator==(const Viewport&) const = default;
    // Both axes are always set. An offset of (0, 120) gives x = 0 and not an absent x, so handing
    // the result to scroll_to also asks for x to go to 0; clear an axis to leave it alone.
    AbsoluteOffset absolute_offset() const { return {offset.x, offset.y}; }
    RelativeOffset relative_offset() const;
};

struct Scrollbar {
    float width = 10;
    float margin = 0;
    float scroller_width = 10;
    Alignment anchor = Alignment::Start; // End starts scrolled to the far edge

    bool operator==(const Scrollbar&) const = default;
};

// There is no value for neither axis, so a scrollable always has at least one direction.
enum class ScrollDirection : std::uint8_t { Vertical, Horizontal, Both };

class Scrollable : public Widget {
public:
    explicit Scrollable(Element content) { m_content.push_back(std::move(content)); }

    std::string_view kind() const override { return "scrollable"; }
    // Its own setting, not the content's, because the content may be far larger than the view.
    Length width() const override { return m_width; }
    Length height() const override { return m_height; }
    std::optional<std::string> id() const override { return m_id; }
    std::type_index tag() const override;
    State state() const override;
    std::vector<Tree> children() const override;
    void diff(Tree& tree) override;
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

    // Callable only on a temporary or a moved object. It returns a reference to that same object,
    // so use the result within the same expression; a reference kept to a temporary would dangle.
    Scrollable&& id(std::string id) && {
        m_id = std::move(id);
        return std::move(*this);
    }
    DARV_UI_SET(Scrollable, direction, ScrollDirection, m_direction)
    DARV_UI_SET(Scrollable, vertical_scrollbar, Scrollbar, m_vertical)
    DARV_UI_SET(Scrollable, horizontal_scrollbar, Scrollbar, m_horizontal)
    DARV_UI_SET(Scrollable, width, Length, m_width)
    DARV_UI_SET(Scrollable, height, Length, m_height)
    DARV_UI_SET(Scrollable, style, ScrollableStyleFn, m_style)
    DARV_UI_MAPPER(Scrollable, on_scroll, const Viewport&, m_on_scroll)

    // Pixels a wheel line scrolls.
    static constexpr float line_height = 60;

private:
    Status handle_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                        Shell& shell);

    std::vector<Element> m_content;
    std::optional<std::string> m_id;
    ScrollDirection m_direction = ScrollDirection::Vertical;
    // Each axis has its own settings, so one can be anchored to the end while the other starts at
    // the beginning.
    Scrollbar m_vertical;
    Scrollbar m_horizontal;
    // Fill on both axes unless set, so the default view follows the space offered and not the
    // content's length.
    Length m_width = Length::fill();
    Length m_height = Length::fill();
    ScrollableStyleFn m_style;
    // Empty until on_scroll is given, so it must be tested before a call. The viewport comes by
    // reference; a message that keeps it needs a copy.
    std::function<std::any(const Viewport&)> m_on_scroll;
};

template <typename E>
Scrollable scrollable(E&& content) {
    return Scrollable(Element(std::forward<E>(content)));
}

} // namespace darv::ui
