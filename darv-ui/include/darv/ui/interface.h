#pragma once

// The live widget tree of a window: the current element tree, its kept state, its layout and
// the pointer. Runtimes and the test harness drive it; it knows nothing of SDL.

#include "darv/ui/operation.h"
#include "darv/ui/widget.h"

namespace darv::ui {

class UserInterface {
public:
    UserInterface(FontSystem& fonts, float default_text_size)
        : m_fonts(fonts), m_text_size(default_text_size) {}

    // Replaces the element tree, keeping the state of widgets that match.
    void rebuild(Element root);
    void layout(Size window);
    // The theme hit tests and dumps see, kept equal to the one frames are drawn with.
    void set_theme(const Theme& theme) {
        m_theme = theme;
        m_interaction.reset();
    }
    const Theme& theme() const { return m_theme; }
    // Tracks the pointer and hands the event to the tree.
    Status dispatch(const Event& event, Shell& shell);
    void operate(Operation& operation);
    void apply(const WidgetOperation& operation);
    void draw(Renderer& renderer, const Theme& theme);
    // Worked out once for each state of the tree and pointer: the driver asks around every
    // event and the window at every frame, and each answer walks the whole tree.
    Interaction mouse_interaction() const;
    DumpNode dump();

    const Cursor& cursor() const { return m_cursor; }
    Size size() const { return m_size; }
    bool has_root() const { return static_cast<bool>(m_root); }
    // The widget holding the keyboard focus, if any.
    std::optional<std::string> focused();
    // The text the text widget with this id shows (none without such a widget).
    std::optional<std::string> text_of(const std::string& id);

private:
    FontSystem& m_fonts;
    float m_text_size;
    Element m_root;
    Tree m_tree;
    bool m_has_tree = false;
    Node m_node;
    Size m_size;
    Cursor m_cursor;
    // The overlays the last frame drew, kept until the next: a recorded frame draws their
    // paragraphs again after `draw` returns.
    OverlayList m_drawn_overlays;
    Theme m_theme;
    // Forgotten by everything that can change the tree, its layout or the pointer.
    mutable std::optional<Interaction> m_interaction;
};

} // namespace darv::ui
