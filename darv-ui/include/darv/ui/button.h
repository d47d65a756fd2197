#pragma once

// Buttons and toggle switches.

#include "darv/ui/builder.h"
#include "darv/ui/font.h"
#include "darv/ui/widget.h"

namespace darv::ui {

// Content in a padded box. Without a message it is disabled. It fires when the left button is
// released over it after a press that began over it; the press is captured.
class Button : public Widget {
public:
    explicit Button(Element content) { m_content.push_back(std::move(content)); }

    std::string_view kind() const override { return "button"; }
    std::optional<std::string> id() const override { return m_id; }
    Length width() const override { return m_width; }
    Length height() const override { return m_height; }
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

    DARV_UI_MESSAGE(Button, on_press, m_on_press)
    template <typename M>
    Button& on_press_maybe(std::optional<M> message) & {
        if (message)
            m_on_press = std::any(std::move(*message));
        return *this;
    }
    template <typename M>
    Button&& on_press_maybe(std::optional<M> message) && {
        return std::move(on_press_maybe(std::move(message)));
    }
    // The id tests and tasks find the button by; it also keeps the button's pressed state when
    // its place in the tree changes.
    DARV_UI_SET(Button, id, std::optional<std::string>, m_id)
    // Where the content sits when the button is larger than it (a fill-width menu row).
    DARV_UI_SET(Button, align_x, Alignment, m_align_x)
    DARV_UI_SET(Button, align_y, Alignment, m_align_y)
    DARV_UI_SET(Button, padding, Padding, m_padding)
    DARV_UI_SET(Button, width, Length, m_width)
    DARV_UI_SET(Button, height, Length, m_height)
    DARV_UI_SET(Button, style, ButtonStyleFn, m_style)
    ButtonStatus status(const Tree& tree, const Node& node, const Cursor& cursor) const;
    bool is_enabled() const { return m_on_press.has_value(); }

private:
    std::vector<Element> m_content;
    std::optional<std::any> m_on_press;
    std::optional<std::string> m_id;
    Alignment m_align_x = Alignment::Start;
    Alignment m_align_y = Alignment::Start;
    const Theme* m_theme = nullptr; // the frame's, from the last layout
    Padding m_padding{5, 10};
    Length m_width = Length::shrink();
    Length m_height = Length::shrink();
    ButtonStyleFn m_style;
};

template <typename E>
Button button(E&& content) {
    return Button(Element(std::forward<E>(content)));
}

// A switch; without on_toggle it is disabled.
class Toggler : public Widget {
public:
    explicit Toggler(bool is_toggled) : m_is_toggled(is_toggled) {}

    std::string_view kind() const override { return "toggler"; }
    std::optional<std::string> id() const override { return m_id; }
    Length width() const override { return Length::shrink(); }
    std::type_index tag() const override;
    State state() const override;
    Node layout(Tree& tree, const Limits& limits, LayoutContext& context) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawContext& context, const Node& node,
              const Cursor& cursor) const override;
    Status on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                    Shell& shell) override;
    Interaction mouse_interaction(const Tree& tree, const Node& node,
                                  const Cursor& cursor) const override;
    bool is_opaque_at(const Tree& tree, const Node& node, Point point) const override;
    void dump(const Tree& tree, const Node& node, DumpNode& out) const override;

    DARV_UI_MAPPER(Toggler, on_toggle, bool, m_on_toggle)
    DARV_UI_SET(Toggler, size, float, m_size)
    DARV_UI_SET(Toggler, style, TogglerStyleFn, m_style)
    // A label before the switch, in the style's text colour.
    DARV_UI_SET(Toggler, label, std::string, m_label)
    DARV_UI_SET(Toggler, text_size, std::optional<float>, m_text_size)
    DARV_UI_SET(Toggler, spacing, float, m_spacing)
    DARV_UI_SET(Toggler, id, std::optional<std::string>, m_id)

private:
    Rectangle track(const Node& node) const;
    TogglerStyle resolved(const Theme& theme, const Node& node, const Cursor& cursor) const;
    bool m_is_toggled;
    std::function<std::any(bool)> m_on_toggle;
    float m_size = 20;
    TogglerStyleFn m_style;
    std::string m_label;
    std::optional<float> m_text_size;
    float m_spacing = 10;
    std::optional<std::string> m_id;
    const Theme* m_theme = nullptr;
    std::shared_ptr<const Paragraph> m_paragraph;
};

inline Toggler toggler(bool is_toggled) {
    return Toggler(is_toggled);
}

} // namespace darv::ui
