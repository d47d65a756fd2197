/*
 * Gives tests a widget that keeps nothing but an id and a target kind in itself; focus and typed
 * text sit in a ProbeState held by the toolkit's tree. Event handling, drawing, dumping and
 * operations each fetch that state by type, so they see the same focus and text. A left press over
 * the widget gives it focus, and later key presses with text then append to the string. Operations
 * reach the state either directly or through a ProbeTarget that forwards to it.
 */
#pragma once

// A minimal focusable text input built on the custom-widget interface, as the program's text
// widgets are: it keeps its typed text and focus in toolkit state and answers focus and
// text-input operations by id.

#include <darv/ui/operation.h>
#include <darv/ui/renderer.h>
#include <darv/ui/widget.h>

#include <cstdint>

namespace darv::ui::testing {

// The cursor moves are empty because no cursor is kept: typed text goes to the end whatever was
// asked for.
struct ProbeState : Focusable, TextInputTarget {
    bool focused = false;
    std::string typed;
    // Records that select_all was called; nothing in this type clears it, and the call leaves
    // `selected` as it was.
    bool all_selected = false;
    bool is_focused() const override { return focused; }
    void focus() override { focused = true; }
    void unfocus() override { focused = false; }
    void select_all() override { all_selected = true; }
    void move_cursor_to_front() override {}
    void move_cursor_to_end() override {}
    void move_cursor_to(std::size_t) override {}
    void select_range(std::size_t start, std::size_t end) override { selected = {start, end}; }
    std::optional<std::string> text() const override { return typed; }
    // The last range asked for, stored as given, neither put in order nor clamped to the length of
    // `typed`.
    std::pair<std::size_t, std::size_t> selected;
};

// Answers focus operations through an object that lives only for the call, as widgets whose
// focus sits in a member of their state do.
class ProbeTarget : public Focusable {
public:
    explicit ProbeTarget(ProbeState& state) : m_state(state) {}
    bool is_focused() const override { return m_state.focused; }
    void focus() override { m_state.focused = true; }
    void unfocus() override { m_state.focused = false; }

private:
    // Borrowed, so the state must outlive this object.
    ProbeState& m_state;
};

class Probe : public Widget {
public:
    enum class Target : std::uint8_t { State, ShortLived };
    explicit Probe(std::string id, Target target = Target::State)
        : m_id(std::move(id)), m_target(target) {}
    std::string_view kind() const override { return "probe"; }
    std::optional<std::string> id() const override { return m_id; }
    // Must name the same type that state() makes, since the other methods read the tree's state as
    // ProbeState.
    std::type_index tag() const override { return typeid(ProbeState); }
    State state() const override { return State::make(ProbeState{}); }
    Length width() const override { return Length::fixed(100); }
    Length height() const override { return Length::fixed(20); }
    Node layout(Tree&, const Limits& limits, LayoutContext&) override {
        return Node(limits.resolve(width(), height(), {100, 20}));
    }
    void draw(const Tree& tree, Renderer& renderer, const DrawContext&, const Node& node,
              const Cursor&) const override {
        renderer.fill_quad(
            node.bounds,
            Quad{tree.state_as<ProbeState>().focused ? Color::black : Color::white, {}, {}});
    }
    void operate(Tree& tree, const Node&, Operation& operation) override {
        if (m_target == Target::ShortLived) {
            // Lives on the stack until the end of this branch, so the operation may use the
            // reference only during the call; what it changes stays in the tree's state.
            ProbeTarget target(tree.state_as<ProbeState>());
            operation.focusable(target, m_id);
        } else {
            operation.focusable(tree.state_as<ProbeState>(), m_id);
        }
        operation.text_input(tree.state_as<ProbeState>(), m_id);
    }
    Status on_event(Tree& tree, const Event& event, const Node& node, const Cursor& cursor,
                    Shell& shell) override {
        ProbeState& s = tree.state_as<ProbeState>();
        if (is_left_press(event)) {
            // A press elsewhere takes the focus away and still returns Ignored, as this widget has
            // no use for it.
            s.focused = cursor.is_over(node.bounds);
            return s.focused ? Status::Captured : Status::Ignored;
        }
        // Without focus, or for a key that carries no text, the event falls through to Ignored.
        if (auto* k = std::get_if<KeyPressed>(&event); k && s.focused && k->text) {
            s.typed += *k->text;
            shell.request_redraw();
            return Status::Captured;
        }
        return Status::Ignored;
    }
    void dump(const Tree& tree, const Node&, DumpNode& out) const override {
        out.text = tree.state_as<ProbeState>().typed;
    }

private:
    std::string m_id;
    Target m_target = Target::State;
};

} // namespace darv::ui::testing
