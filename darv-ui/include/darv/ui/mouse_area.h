/*
 * Wraps content in widgets that react to the pointer: one turns pointer events into messages, one
 * shows a tip, one reveals a second layer. Each keeps its children as elements in a vector filled
 * by its constructor, and reports the first child's width and height as its own, so wrapping a
 * widget leaves its size request unchanged. What must outlast a call is reached through the Tree
 * handed to each method. Event handling, layout and diff get it mutable, while drawing and the
 * interaction query get it const and can only read what the others left there.
 */
#pragma once

// Pointer-reactive wrappers: the mouse area, the tooltip and the hover layer.

#include "darv/ui/builder.h"
#include "darv/ui/widget.h"

namespace darv::ui {

// Publishes messages for pointer events its content did not capture.
class MouseArea : public Widget {
public:
    // Puts the content at index 0. width() and height() read that index without a check, so the
    // vector must never be left empty.
    explicit MouseArea(Element content) { m_content.push_back(std::move(content)); }

    std::string_view kind() const override { return "mouse_area"; }
    // Returns a copy, empty until an id is set. Of the three wrappers here only this one overrides
    // id().
    std::optional<std::string> id() const override { return m_id; }
    // Asked of the content on each call and not cached. There is no width setter on the wrapper,
    // so a size has to be set on the content before it is wrapped.
    Length width() const override { return m_content[0]->width(); }
    Length height() const override { return m_content[0]->height(); }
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

    DARV_UI_MESSAGE(MouseArea, on_press, m_on_press)
    DARV_UI_MESSAGE(MouseArea, on_release, m_on_release)
    DARV_UI_MESSAGE(MouseArea, on_double_click, m_on_double_click)
    DARV_UI_MESSAGE(MouseArea, on_right_press, m_on_right_press)
    DARV_UI_MESSAGE(MouseArea, on_enter, m_on_enter)
    DARV_UI_MESSAGE(MouseArea, on_exit, m_on_exit)
    DARV_UI_MAPPER(MouseArea, on_move, Point, m_on_move)
    DARV_UI_SET(MouseArea, interaction, std::optional<Interaction>, m_interaction)
    DARV_UI_SET(MouseArea, id, std::optional<std::string>, m_id)

    // Presses closer than this in time and place make a double click.
    static constexpr std::chrono::milliseconds double_click_time{300};
    static constexpr float double_click_distance = 6;

private:
    std::vector<Element> m_content;
    // An unset optional means the event has no message. The payload is held in std::any, which
    // accepts only copy-constructible types, so a move-only message cannot be stored here.
    std::optional<std::any> m_on_press, m_on_release, m_on_double_click, m_on_right_press,
        m_on_enter, m_on_exit;
    // Builds its message from the point of each move, where the messages above are fixed values.
    // It is empty until on_move is given, and calling an empty std::function throws, so test it
    // first.
    std::function<std::any(Point)> m_on_move;
    // Unset is distinct from every Interaction value, so a deliberately chosen default pointer can
    // be told from no choice at all.
    std::optional<Interaction> m_interaction;
    std::optional<std::string> m_id;
};

template <typename E>
MouseArea mouse_area(E&& content) {
    // Forwarding lets a temporary widget be moved into its Element, while a named one is passed on
    // as an lvalue.
    return MouseArea(Element(std::forward<E>(content)));
}

enum class TooltipPosition : std::uint8_t { Top, Bottom, Left, Right, FollowCursor };

// Shows a tip above everything while the pointer is over the content, kept inside the window.
class Tooltip : public Widget {
public:
    // The order of the two pushes matters: content becomes index 0 and the tip index 1. Swapped,
    // the tooltip would ask its parent for the tip's size.
    Tooltip(Element content, Element tip, TooltipPosition position) : m_position(position) {
        m_children.push_back(std::move(content));
        m_children.push_back(std::move(tip));
    }

    std::string_view kind() const override { return "tooltip"; }
    // Only the content counts here and in height(), so a long tip never widens the space the
    // parent reserves.
    Length width() const override { return m_children[0]->width(); }
    Length height() const override { return m_children[0]->height(); }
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

    DARV_UI_SET(Tooltip, gap, float, m_gap)
    DARV_UI_SET(Tooltip, padding, float, m_padding)
    DARV_UI_SET(Tooltip, style, ContainerStyleFn, m_style)

private:
    std::vector<Element> m_children; // content, tip
    TooltipPosition m_position;
    float m_gap = 0;
    float m_padding = 0;
    ContainerStyleFn m_style;
};

// Content and tip have separate type parameters, so the two may be widgets of different types.
template <typename C, typename T>
Tooltip tooltip(C&& content, T&& tip, TooltipPosition position) {
    return Tooltip(Element(std::forward<C>(content)), Element(std::forward<T>(tip)), position);
}

// A base with a top layer over it that is shown and live only while the base is hovered or a
// widget in the top layer holds the focus.
class HoverLayer : public Widget {
public:
    // The base must go in first, since width() and height() read index 0. The top layer has no say
    // in the size requested from the parent.
    HoverLayer(Element base, Element top) {
        m_children.push_back(std::move(base));
        m_children.push_back(std::move(top));
    }

    std::string_view kind() const override { return "hover"; }
    Length width() const override { return m_children[0]->width(); }
    Length height() const override { return m_children[0]->height(); }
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

private:
    // Const, so that draw() and mouse_interaction() can call it. For the same reason it cannot
    // call top_holds_focus(), which is non-const and needs a mutable Tree.
    bool is_shown(const Tree& tree, const Node& node, const Cursor& cursor) const;
    // Operations such as FocusQuery reach widgets through operate(), which is non-const and takes
    // a mutable Tree, so a focus check made that way cannot be const either.
    bool top_holds_focus(Tree& tree, const Node& node);
    std::vector<Element> m_children; // base, top
};

template <typename B, typename T>
HoverLayer hover(B&& base, T&& top) {
    return HoverLayer(Element(std::forward<B>(base)), Element(std::forward<T>(top)));
}

} // namespace darv::ui
