/*
 * Arranges other widgets inside the space a parent offers: in lines, in a box, in layers, or as
 * content chosen by the space itself. View code builds these widgets as temporaries through the
 * factory functions and chained setters, and children are moved in as Elements that the parent
 * owns. Layout then turns Limits into a tree of Nodes, and drawing, events, hit tests and dumps
 * are handed that Node along with the widget, so they depend on a layout having run first.
 * Elements are replaced at each rebuild, so what has to last between frames belongs in the Tree
 * passed to the methods, not in the members.
 */
#pragma once

// Arrangement widgets: column, row, container, space, stack and responsive.

#include "darv/ui/builder.h"
#include "darv/ui/widget.h"

#include <functional>

namespace darv::ui {

// Children one after another along an axis, with spacing and padding; fill lengths share what
// the others leave.
class Flex : public Widget {
public:
    // The direction children follow; the other direction is the cross axis, where m_align applies.
    enum class Axis : std::uint8_t { Horizontal, Vertical };
    explicit Flex(Axis axis) : m_axis(axis) {}

    Length width() const override { return m_width; }
    Length height() const override { return m_height; }
    std::vector<Tree> children() const override;
    void diff(Tree& tree) override;
    // Fill lengths are weighted by Length::fill_factor: with 90 pixels left over, a fill() child
    // (factor 1) beside a fill_portion(2) child comes to 30 and 60. Fixed and shrink lengths have
    // factor 0 and take no part in the sharing.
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

protected:
    Axis m_axis;
    std::vector<Element> m_children;
    float m_spacing = 0;
    Padding m_padding;
    // Shrink by default, so a row or column does not claim leftover space from its parent unless a
    // fill length is set on it.
    Length m_width = Length::shrink();
    Length m_height = Length::shrink();
    // Infinity stands for no cap, so the limit needs no separate flag for being set.
    float m_max_width = unbounded;
    float m_max_height = unbounded;
    // One field serves both subclasses: Column exposes it as align_x and Row as align_y, each
    // naming its own cross axis.
    Alignment m_align = Alignment::Start; // on the cross axis
    bool m_clip = false;
};

// Expanded in each subclass rather than written once in Flex, so that a chain keeps the type Self
// and can go on to setters only that subclass has, such as align_x. The width() and height()
// getters are repeated because a member named width or height in Self hides the inherited getter
// of that name. The two forms of push differ in what they are called on: a named object gives back
// a reference to itself, a temporary gives back an rvalue that the next call or an Element can
// move from.
#define DARV_UI_FLEX_SETTERS(Self)                                                                 \
    DARV_UI_SET(Self, spacing, float, m_spacing)                                                   \
    DARV_UI_SET(Self, padding, Padding, m_padding)                                                 \
    DARV_UI_SET(Self, width, Length, m_width)                                                      \
    DARV_UI_SET(Self, height, Length, m_height)                                                    \
    DARV_UI_SET(Self, max_width, float, m_max_width)                                               \
    DARV_UI_SET(Self, max_height, float, m_max_height)                                             \
    DARV_UI_SET(Self, clip, bool, m_clip)                                                          \
    Self& push(Element e)& {                                                                       \
        m_children.push_back(std::move(e));                                                        \
        return *this;                                                                              \
    }                                                                                              \
    Self&& push(Element e)&& {                                                                     \
        m_children.push_back(std::move(e));                                                        \
        return std::move(*this);                                                                   \
    }                                                                                              \
    std::size_t size() const {                                                                     \
        return m_children.size();                                                                  \
    }                                                                                              \
    Length width() const override {                                                                \
        return m_width;                                                                            \
    }                                                                                              \
    Length height() const override {                                                               \
        return m_height;                                                                           \
    }

class Column : public Flex {
public:
    Column() : Flex(Axis::Vertical) {}
    std::string_view kind() const override { return "column"; }
    DARV_UI_FLEX_SETTERS(Column)
    DARV_UI_SET(Column, align_x, Alignment, m_align)
};

class Row : public Flex {
public:
    Row() : Flex(Axis::Horizontal) {}
    std::string_view kind() const override { return "row"; }
    DARV_UI_FLEX_SETTERS(Row)
    DARV_UI_SET(Row, align_y, Alignment, m_align)
};

// The comma fold pushes the arguments from left to right, so argument order is child order, and no
// arguments give an empty column. A column passed as the sole argument is nested as a child, not
// copied. A std::vector<Element> goes to the plain overload below instead, since a non-template
// function wins when both match equally well.
template <typename... E>
Column column(E&&... children) {
    Column c;
    (c.push(Element(std::forward<E>(children))), ...);
    return c;
}
template <typename... E>
Row row(E&&... children) {
    Row r;
    (r.push(Element(std::forward<E>(children))), ...);
    return r;
}
// From a runtime collection of elements (rows built in a loop).
Column column(std::vector<Element> children);
// Takes the vector by value, so a caller that is done with its list should move it in.
Row row(std::vector<Element> children);
// These two share no name with the variadic templates, so no overload has to be chosen between a
// list and a single child.
Column column_of(std::vector<Element> children);
Row row_of(std::vector<Element> children);

// One child in a box with padding, alignment, size limits and a style. A container with a
// background hides the layers beneath it from the pointer; a transparent one lets presses
// through.
class Container : public Widget {
public:
    // Explicit, so an Element is not silently boxed where a Container is expected.
    explicit Container(Element content);

    std::string_view kind() const override { return "container"; }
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

    DARV_UI_SET(Container, padding, Padding, m_padding)
    DARV_UI_SET(Container, width, Length, m_width)
    DARV_UI_SET(Container, height, Length, m_height)
    DARV_UI_SET(Container, max_width, float, m_max_width)
    DARV_UI_SET(Container, max_height, float, m_max_height)
    DARV_UI_SET(Container, align_x, Alignment, m_align_x)
    DARV_UI_SET(Container, align_y, Alignment, m_align_y)
    DARV_UI_SET(Container, clip, bool, m_clip)
    DARV_UI_SET(Container, style, ContainerStyleFn, m_style)
    Container& id(std::string id) & {
        m_id = std::move(id);
        return *this;
    }
    Container&& id(std::string id) && {
        m_id = std::move(id);
        return std::move(*this);
    }
    Container& style(ContainerStyle s) & {
        // The style is captured by value and the theme argument ignored, so a style fixed this way
        // stays the same when the theme changes; pass a function to follow the theme.
        m_style = [s](const Theme&) { return s; };
        return *this;
    }
    // Inside the body *this is an lvalue, so the inner call picks the & overload and does not
    // recurse into this one.
    Container&& style(ContainerStyle s) && { return std::move(style(std::move(s))); }
    // A style that follows the pointer: called with Hovered while the pointer is over the
    // container (and not over a layer above it).
    Container& style(ContainerStatusStyleFn s) & {
        m_status_style = std::move(s);
        return *this;
    }
    Container&& style(ContainerStatusStyleFn s) && { return std::move(style(std::move(s))); }
    Container& center() & {
        // Centring needs spare room, which is why the lengths become fill as well. A 100 pixel
        // child in 300 pixels gets the offset (300 - 100) / 2 = 100, while a box shrunk to its
        // child would leave 0. This overwrites a width or height set earlier in the chain; one set
        // afterwards replaces the fill.
        m_align_x = m_align_y = Alignment::Center;
        m_width = m_height = Length::fill();
        return *this;
    }
    // The result refers to the same temporary, so it must be moved into an object or an Element
    // before the full expression ends, not bound to a reference.
    Container&& center() && { return std::move(center()); }
    ContainerStyle resolved_style(const Theme& theme) const;
    ContainerStyle resolved_style(const Theme& theme, ContainerStatus status) const;

private:
    std::vector<Element> m_content; // exactly one
    std::optional<std::string> m_id;
    Padding m_padding;
    Length m_width = Length::shrink();
    Length m_height = Length::shrink();
    float m_max_width = unbounded;
    float m_max_height = unbounded;
    Alignment m_align_x = Alignment::Start;
    Alignment m_align_y = Alignment::Start;
    bool m_clip = false;
    // This and m_status_style are separate slots: setting one leaves the other as it was, so a
    // container can hold both.
    ContainerStyleFn m_style;
    ContainerStatusStyleFn m_status_style;
    // Not owned, and null until a layout sets it. The theme has to outlive the uses made of it up
    // to the next layout.
    const Theme* m_theme = nullptr; // the frame's, from the last layout

    const Theme& theme() const;
};

template <typename E>
Container container(E&& content) {
    // The content is turned into an Element first, so passing a Container puts a box around it
    // instead of copying or moving it.
    return Container(Element(std::forward<E>(content)));
}

// Empty space.
class Space : public Widget {
public:
    // Bare numbers convert to fixed lengths, so Space(8, 4) is 8 by 4 pixels, while Space(8) fixes
    // only the width and leaves the height at shrink.
    Space(Length width = Length::shrink(), Length height = Length::shrink())
        : m_width(width), m_height(height) {}
    std::string_view kind() const override { return "space"; }
    Length width() const override { return m_width; }
    Length height() const override { return m_height; }
    Node layout(Tree& tree, const Limits& limits, LayoutContext& context) override;
    void draw(const Tree&, Renderer&, const DrawContext&, const Node&,
              const Cursor&) const override {}

private:
    Length m_width;
    Length m_height;
};

inline Space space(Length width = Length::shrink(), Length height = Length::shrink()) {
    return Space(width, height);
}
// Pushes its neighbours in a row apart by taking what they leave: with 300 pixels, no spacing and
// neighbours of 80 and 60, it gets 160. Two of them have equal factors and would get 80 each.
inline Space horizontal_space() {
    return Space(Length::fill(), Length::shrink());
}
// The same for a column, but it needs a bounded height: inside a scrollable the maximum may be
// infinite, and Limits::resolve then gives a fill length the intrinsic size instead.
inline Space vertical_space() {
    return Space(Length::shrink(), Length::fill());
}

// Layers over one another, sized by the first. Layers carry keys so their state stays theirs
// when layers before them come and go. Events go to the top layer first; a capture stops
// them, and a layer that is opaque under the pointer hides it from the layers beneath.
class Stack : public Widget {
public:
    std::string_view kind() const override { return "stack"; }
    Length width() const override { return m_width; }
    Length height() const override { return m_height; }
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

    // Adds a layer; an empty key matches the layer by position.
    Stack& push(Element layer, std::string key = {}) & {
        // Both vectors grow together, so the key at an index belongs to the layer at that index;
        // code that adds or removes a layer must change both. The first layer pushed is the one
        // that sizes the stack.
        m_children.push_back(std::move(layer));
        m_keys.push_back(std::move(key));
        return *this;
    }
    // The inner push sees an lvalue and so runs the & overload, which keeps the two vectors in
    // step in one place.
    Stack&& push(Element layer, std::string key = {}) && {
        push(std::move(layer), std::move(key));
        return std::move(*this);
    }
    DARV_UI_SET(Stack, width, Length, m_width)
    DARV_UI_SET(Stack, height, Length, m_height)

private:
    // The cursor each layer sees: levitated beneath an opaque layer.
    std::vector<Cursor> layer_cursors(const Tree& tree, const Node& node,
                                      const Cursor& cursor) const;
    std::vector<Element> m_children;
    std::vector<std::string> m_keys;
    Length m_width = Length::shrink();
    Length m_height = Length::shrink();
};

// Layers added here get empty keys and are matched by position. If the second of three is left out
// of the next view, the third moves into its position and is matched there, so layers that come
// and go should be pushed with a key.
template <typename... E>
Stack stack(E&&... layers) {
    Stack s;
    (s.push(Element(std::forward<E>(layers))), ...);
    return s;
}

// Builds its content from the available size at layout time.
class Responsive : public Widget {
public:
    explicit Responsive(std::function<Element(Size)> view) : m_view(std::move(view)) {}
    std::string_view kind() const override { return "responsive"; }
    // Fill on both axes, because the content does not exist before layout and so cannot be asked
    // for its own lengths.
    Length width() const override { return Length::fill(); }
    Length height() const override { return Length::fill(); }
    // Unlike the other widgets here that hold content, this one overrides neither children() nor
    // diff(): there is no content to describe until layout has a size to build it from.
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

private:
    // Called during layout, after the view function that made it has returned, so it must not
    // capture references to that function's locals.
    std::function<Element(Size)> m_view;
    // Empty in a newly built widget, so a layout has to come before anything that needs the
    // content.
    std::vector<Element> m_content; // built at layout
};

template <typename F>
Responsive responsive(F view) {
    // Converts whatever widget the view returns to an Element, so callers need not do it
    // themselves. The captured view is const inside this lambda and std::function needs a copyable
    // target, so a mutable or move-only callable does not compile.
    return Responsive([view = std::move(view)](Size s) { return Element(view(s)); });
}

} // namespace darv::ui
