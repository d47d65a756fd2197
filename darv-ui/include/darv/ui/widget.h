#pragma once

// The custom-widget interface and the element tree. A view builds a fresh tree of `Element`s
// every time; the widget state that must outlive it (focus, cursors, scroll offsets, hover,
// click series) lives in a parallel `Tree` that is kept and matched to each new tree by widget
// id, by layer key, or by position and widget type.
//
// Messages travel type-erased (`std::any`) inside the toolkit; the application's own Message
// type is restored at the runtime boundary, so widgets stay non-template code.

#include "darv/ui/event.h"
#include "darv/ui/layout.h"
#include "darv/ui/style.h"

#include <any>
#include <cassert>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace darv::ui {

class Element;
class FontSystem;
class Renderer;
class Operation;
class Overlay;

// A widget's persistent state: one value of any type, owned, with its type kept for matching.
class State {
public:
    State() = default;
    template <typename T>
    static State make(T value) {
        State s;
        s.m_type = typeid(T);
        s.m_value = std::shared_ptr<void>(new T(std::move(value)),
                                          [](void* p) { delete static_cast<T*>(p); });
        return s;
    }
    std::type_index type() const { return m_type; }
    bool has_value() const { return m_value != nullptr; }
    template <typename T>
    T& get() {
        assert(m_type == typeid(T));
        return *static_cast<T*>(m_value.get());
    }
    template <typename T>
    const T& get() const {
        assert(m_type == typeid(T));
        return *static_cast<const T*>(m_value.get());
    }

private:
    std::type_index m_type = typeid(void);
    std::shared_ptr<void> m_value;
};

// The persistent state of one widget and its children.
struct Tree {
    std::type_index tag = typeid(void);
    State state;
    std::vector<Tree> children;
    // The widget id or layer key this state belongs to, when it has one.
    std::optional<std::string> key;

    static Tree of(const Element& element);
    // Makes `children` match `elements`: kept where id, key or position and type agree, new
    // otherwise; then lets every element diff its own subtree.
    void diff_children(std::vector<Element>& elements);
    void diff_children(std::vector<Element>& elements, const std::vector<std::string>& keys);
    template <typename T>
    T& state_as() {
        return state.get<T>();
    }
    template <typename T>
    const T& state_as() const {
        return state.get<T>();
    }
};

// What a vertical scrollable tells its content while the content lays out: the part of it the
// view will show, and a row asked for by a scroll operation. Content that builds only what is
// near the view (`VirtualColumn`) reads it, marks that it follows the offset, so that the
// scrollable lays it out again whenever the offset moves, and may ask for another offset
// (to keep the rows in view in place while rows above them are measured).
struct ScrollPort {
    float offset = 0;
    float extent = 0; // the height of the view
    std::optional<std::size_t> row;
    // Set by the content.
    bool follows_offset = false;
    std::optional<float> request;
};

// What a widget asks of the text system and the defaults while it lays out.
struct LayoutContext {
    FontSystem& fonts;
    float default_text_size = 16;
    // The frame's theme, for widgets whose hit tests or dumps depend on their style; it
    // outlives the laid-out tree. Absent in layouts made outside a window.
    const Theme* theme = nullptr;
    // Set while a vertical scrollable lays out its content; only a content that is itself a
    // `VirtualColumn` reads it (and hides it from its rows).
    ScrollPort* scroll = nullptr;
};

// Inherited values for drawing.
struct DrawContext {
    const Theme& theme;
    Color text_color;
    Rectangle viewport; // the visible area, in the widget's own coordinates
};

// What a focused text widget holds, so the input method can choose its behaviour (no
// suggestions or history for a password).
enum class InputPurpose : std::uint8_t { Normal, Secure, Terminal };

// A request to show the input method's candidate window by a caret.
struct InputMethodRequest {
    Rectangle caret;
    std::optional<std::string> preedit;
    InputPurpose purpose = InputPurpose::Normal;
    bool operator==(const InputMethodRequest&) const = default;
};

// Standard clipboard access for widgets during events; the runtime and the harness provide it.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::optional<std::string> read() = 0;
    virtual void write(std::string text) = 0;
};

// What a widget may do while handling an event besides capturing it.
class Shell {
public:
    Shell(Clipboard& clipboard, Instant now) : m_clipboard(clipboard), m_now(now) {}

    void publish(std::any message) { m_messages.push_back(std::move(message)); }
    void request_redraw() { request_redraw_at(m_now); }
    void request_redraw_at(Instant at) {
        if (!m_redraw_at || at < *m_redraw_at)
            m_redraw_at = at;
    }
    // The first request of a frame wins: the focused widget asks first in tree order, and a
    // later widget cannot move the candidate window away from its caret.
    void request_input_method(InputMethodRequest request) {
        if (!m_input_method)
            m_input_method = std::move(request);
    }
    void invalidate_layout() { m_layout_invalid = true; }
    Clipboard& clipboard() { return m_clipboard; }
    Instant now() const { return m_now; }

    std::vector<std::any>& messages() { return m_messages; }
    std::optional<Instant> redraw_at() const { return m_redraw_at; }
    const std::optional<InputMethodRequest>& input_method() const { return m_input_method; }
    bool is_layout_invalid() const { return m_layout_invalid; }

private:
    Clipboard& m_clipboard;
    Instant m_now;
    std::vector<std::any> m_messages;
    std::optional<Instant> m_redraw_at;
    std::optional<InputMethodRequest> m_input_method;
    bool m_layout_invalid = false;
};

// One line of the laid-out tree dump.
struct DumpNode {
    std::string kind;
    Rectangle bounds;
    std::string id;
    std::string text;
    std::string font;
    std::size_t missing_glyphs = 0; // of a text: characters no face could draw
    std::vector<std::pair<std::string, Color>> colors;
    std::string struck_text; // rich text: the runs drawn struck through, in order
    std::vector<DumpNode> children;

    const DumpNode* find_id(std::string_view id) const;
    const DumpNode* find_text(std::string_view text) const;
    const DumpNode* find_kind(std::string_view kind) const;
    std::string to_string(int indent = 0) const;
};

struct OverlayList {
    std::vector<std::unique_ptr<Overlay>> overlays;
};

// The custom-widget interface. Leaf widgets override layout, draw and what they handle;
// composite widgets also own their child elements and state subtrees.
class Widget {
public:
    virtual ~Widget() = default;

    // The kind name shown in tree dumps ("button", "text", ...).
    virtual std::string_view kind() const = 0;
    virtual Length width() const { return Length::shrink(); }
    virtual Length height() const { return Length::shrink(); }
    // The type of this widget's state; trees with another tag are not reused.
    virtual std::type_index tag() const { return typeid(void); }
    virtual State state() const { return {}; }
    // The initial child trees.
    virtual std::vector<Tree> children() const { return {}; }
    // Brings a kept tree's children in line with this widget's children.
    virtual void diff(Tree& tree) { (void)tree; }
    // The widget id used to keep state when the widget moves in the tree.
    virtual std::optional<std::string> id() const { return std::nullopt; }

    virtual Node layout(Tree& tree, const Limits& limits, LayoutContext& context) = 0;
    virtual void draw(const Tree& tree, Renderer& renderer, const DrawContext& context,
                      const Node& node, const Cursor& cursor) const = 0;
    virtual void operate(Tree& tree, const Node& node, Operation& operation) {
        (void)tree, (void)node, (void)operation;
    }
    virtual Status on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                            Shell& shell) {
        (void)tree, (void)event, (void)node, (void)cursor, (void)shell;
        return Status::Ignored;
    }
    virtual Interaction mouse_interaction(const Tree& tree, const Node& node,
                                          const Cursor& cursor) const {
        (void)tree, (void)node, (void)cursor;
        return Interaction::None;
    }
    // Adds layers this widget draws above the whole window (tooltips); `translation` maps the
    // node's coordinates to window coordinates.
    virtual void overlay(Tree& tree, const Node& node, Vector translation, OverlayList& out) {
        (void)tree, (void)node, (void)translation, (void)out;
    }
    // Whether the widget hides the layers beneath it from the pointer at `point`.
    virtual bool is_opaque_at(const Tree& tree, const Node& node, Point point) const {
        (void)tree, (void)node, (void)point;
        return false;
    }
    // Fills the dump line of this widget and its children.
    virtual void dump(const Tree& tree, const Node& node, DumpNode& out) const {
        (void)tree, (void)node, (void)out;
    }
};

// An owned widget. Any widget value converts into one.
class Element {
public:
    Element() = default;
    template <typename W>
    requires std::derived_from<std::decay_t<W>, Widget> Element(W&& widget)
        : m_widget(std::make_unique<std::decay_t<W>>(std::forward<W>(widget))) {}
    explicit Element(std::unique_ptr<Widget> widget) : m_widget(std::move(widget)) {}

    Widget& widget() const { return *m_widget; }
    Widget* operator->() const { return m_widget.get(); }
    explicit operator bool() const { return m_widget != nullptr; }

private:
    std::unique_ptr<Widget> m_widget;
};

// A layer drawn above the window's content at a window position.
class Overlay {
public:
    virtual ~Overlay() = default;
    virtual Node layout(LayoutContext& context, Size window) = 0;
    virtual void draw(Renderer& renderer, const DrawContext& context, const Node& node,
                      const Cursor& cursor) const = 0;
    virtual void dump(const Node& node, DumpNode& out) const { (void)node, (void)out; }
};

// Keeps a widget's stored hover flag in step and asks for a frame when it flips, so pointer
// moves that change no widget's look draw nothing. Widgets whose look follows the pointer call
// it for every mouse event.
inline void track_hover(bool& stored, bool now, Shell& shell) {
    if (stored != now) {
        stored = now;
        shell.request_redraw();
    }
}

// Shared helpers for composite widgets.
Status dispatch_children(std::vector<Element>& children, Tree& tree, const Event& event,
                         const Node& node, const Cursor& cursor, Shell& shell);
void draw_children(const std::vector<Element>& children, const Tree& tree, Renderer& renderer,
                   const DrawContext& context, const Node& node, const Cursor& cursor);
void operate_children(std::vector<Element>& children, Tree& tree, const Node& node,
                      Operation& operation);
Interaction children_interaction(const std::vector<Element>& children, const Tree& tree,
                                 const Node& node, const Cursor& cursor);
void children_overlays(std::vector<Element>& children, Tree& tree, const Node& node,
                       Vector translation, OverlayList& out);
bool children_opaque_at(const std::vector<Element>& children, const Tree& tree, const Node& node,
                        Point point);
void dump_children(const std::vector<Element>& children, const Tree& tree, const Node& node,
                   DumpNode& out);
DumpNode dump_element(const Element& element, const Tree& tree, const Node& node);

} // namespace darv::ui
