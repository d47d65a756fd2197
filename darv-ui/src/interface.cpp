/*
 * Owns the current element tree, the state that outlives each rebuild, the laid-out boxes and the
 * cursor, and runs every pass over them. A new root goes through rebuild() and then layout(),
 * which must come before events or drawing because the old boxes belong to the old root.
 * Operations walk the same tree to move the focus, edit, scroll or query widgets. The mouse
 * interaction is cached, and each pass that may change its inputs clears it first.
 */
#include "darv/ui/interface.h"

#include "darv/ui/font.h"
#include "darv/ui/renderer.h"

namespace darv::ui {

namespace {

// Gives the focus to the widgets with the target id and takes it from the others in the same walk.
// With no target, each one loses it.
class FocusOperation : public Operation {
public:
    explicit FocusOperation(std::optional<std::string> target) : m_target(std::move(target)) {}
    void focusable(Focusable& f, const WidgetId& id) override {
        if (m_target && id == m_target)
            f.focus();
        else
            f.unfocus();
    }

private:
    std::optional<std::string> m_target;
};

// Counts the focusable widgets in tree order and finds the focused one. Widgets may answer an
// operation through a target that lives only for the call, so nothing is kept of them.
class FocusCount : public Operation {
public:
    void focusable(Focusable& f, const WidgetId&) override {
        // Read before count goes up, so it is a zero-based index; if several widgets claim the
        // focus, the first in tree order wins.
        if (!current && f.is_focused())
            current = count;
        ++count;
    }
    std::size_t count = 0;
    std::optional<std::size_t> current;
};

// Focuses the focusable widget at an index in tree order and takes the focus from every other.
class FocusAt : public Operation {
public:
    explicit FocusAt(std::size_t index) : m_index(index) {}
    void focusable(Focusable& f, const WidgetId&) override {
        // Compared before the step, which gives the same numbering as FocusCount. Both walks must
        // see the widgets in the same order.
        if (m_seen++ == m_index)
            f.focus();
        else
            f.unfocus();
    }

private:
    std::size_t m_index;
    std::size_t m_seen = 0;
};

// Carries one operation to the widgets with its id. Text kinds act in text_input() and scroll
// kinds in scrollable(); a kind that does not suit the widget found is ignored. It refers to the
// operation without copying it, so that must outlive the walk.
class ByIdOperation : public Operation {
public:
    explicit ByIdOperation(const WidgetOperation& op) : m_op(op) {}
    void text_input(TextInputTarget& t, const WidgetId& id) override {
        if (id != m_op.id)
            return;
        switch (m_op.kind) {
        case WidgetOperation::Kind::SelectAll:
            t.select_all();
            break;
        case WidgetOperation::Kind::MoveCursorToFront:
            t.move_cursor_to_front();
            break;
        case WidgetOperation::Kind::MoveCursorToEnd:
            t.move_cursor_to_end();
            break;
        case WidgetOperation::Kind::MoveCursorTo:
            t.move_cursor_to(m_op.position);
            break;
        case WidgetOperation::Kind::SelectRange:
            t.select_range(m_op.position, m_op.end);
            break;
        default:
            break;
        }
    }
    void scrollable(ScrollTarget& s, const WidgetId& id, Rectangle, Rectangle) override {
        if (id != m_op.id)
            return;
        switch (m_op.kind) {
        case WidgetOperation::Kind::ScrollTo:
            s.scroll_to(m_op.absolute);
            break;
        case WidgetOperation::Kind::ScrollBy:
            s.scroll_by(m_op.absolute);
            break;
        case WidgetOperation::Kind::SnapTo:
            s.snap_to(m_op.relative);
            break;
        case WidgetOperation::Kind::ScrollToRow:
            s.scroll_to_row(m_op.position);
            break;
        default:
            break;
        }
        // Collected over all matching widgets, so a later one that needs no layout does not cancel
        // an earlier one that does.
        needs_layout = needs_layout || s.needs_layout();
    }

    bool needs_layout = false;

private:
    const WidgetOperation& m_op;
};

} // namespace

// Keeps the widgets' state when the new root has the same tag as the old, letting diff() fit the
// state tree to the new elements. A different tag, or a first root, starts with fresh state. The
// boxes in m_node are not touched here.
void UserInterface::rebuild(Element root) {
    m_interaction.reset();
    if (!m_has_tree || !m_root || m_tree.tag != root->tag()) {
        m_tree = Tree::of(root);
        m_has_tree = true;
    } else {
        root->diff(m_tree);
    }
    m_root = std::move(root);
}

// Negative sizes count as zero. The size is kept even without a root, since draw() fills it and
// apply() lays out again with it.
void UserInterface::layout(Size window) {
    m_interaction.reset();
    m_size = {std::max(0.0f, finite_or_zero(window.width)),
              std::max(0.0f, finite_or_zero(window.height))};
    if (!m_root)
        return;
    LayoutContext context{m_fonts, m_text_size, &m_theme};
    m_node = m_root->layout(m_tree, Limits({0, 0}, m_size), context);
    // Widgets place children relative to their parent; this turns the boxes into window
    // coordinates, which the cursor is compared with. It must run exactly once per layout.
    m_node.make_absolute();
}

Status UserInterface::dispatch(const Event& event, Shell& shell) {
    m_interaction.reset();
    // Updated before the widgets see the event, so they test the new position.
    if (auto* moved = std::get_if<CursorMoved>(&event))
        m_cursor = Cursor::at(moved->position);
    if (!m_root)
        return Status::Ignored;
    Status status = m_root->on_event(m_tree, event, m_node, m_cursor, shell);
    // Cleared only after the event, so widgets still get the last position with the leave itself
    // and must check for CursorLeft if they track hovering.
    if (std::holds_alternative<CursorLeft>(event))
        m_cursor = Cursor::unavailable();
    return status;
}

void UserInterface::operate(Operation& operation) {
    m_interaction.reset();
    if (m_root)
        m_root->operate(m_tree, m_node, operation);
}

void UserInterface::apply(const WidgetOperation& op) {
    using Kind = WidgetOperation::Kind;
    switch (op.kind) {
    case Kind::Focus: {
        FocusOperation f(op.id);
        operate(f);
        break;
    }
    case Kind::Unfocus: {
        FocusOperation f(std::nullopt);
        operate(f);
        break;
    }
    case Kind::FocusNext:
    case Kind::FocusPrevious: {
        // The first walk counts and finds the focused widget, the second moves the focus, since
        // the step cannot wrap around before the total is known.
        FocusCount list;
        operate(list);
        if (list.count == 0)
            break;
        std::size_t n = list.count;
        // With three widgets, next from index 2 is 3 % 3 = 0, and previous from 0 is (0 + 3 - 1) %
        // 3 = 2. Adding n first keeps the unsigned value from going below zero. With no focus yet,
        // next starts at the first and previous at the last.
        std::size_t next = !list.current                ? (op.kind == Kind::FocusNext ? 0 : n - 1)
                           : op.kind == Kind::FocusNext ? (*list.current + 1) % n
                                                        : (*list.current + n - 1) % n;
        FocusAt moving(next);
        operate(moving);
        break;
    }
    default: {
        ByIdOperation by_id(op);
        operate(by_id);
        // Content built only near the view is built for where the view now is, before the
        // frame is drawn.
        if (by_id.needs_layout)
            layout(m_size);
        break;
    }
    }
}

void UserInterface::draw(Renderer& renderer, const Theme& theme) {
    m_interaction.reset();
    // The background covers the whole window even when there is no root.
    renderer.fill_quad({0, 0, m_size.width, m_size.height}, Quad{theme.background, {}, {}});
    if (!m_root)
        return;
    DrawContext context{theme, theme.text, {0, 0, m_size.width, m_size.height}};
    m_root->draw(m_tree, renderer, context, m_node, m_cursor);
    // Overlays are collected and drawn after the whole tree, so they lie above it whatever widget
    // they come from. They are laid out here against the full window.
    OverlayList overlays;
    m_root->overlay(m_tree, m_node, {}, overlays);
    LayoutContext layout_context{m_fonts, m_text_size, &m_theme};
    for (auto& overlay : overlays.overlays) {
        Node node = overlay->layout(layout_context, m_size);
        overlay->draw(renderer, context, node, m_cursor);
    }
    // Moved into a member, so the overlays drawn are not destroyed when this call ends.
    m_drawn_overlays = std::move(overlays);
}

// Worked out on the first call and reused after that. Any new method that changes the tree, the
// boxes or the cursor must reset m_interaction, or a stale answer is returned.
Interaction UserInterface::mouse_interaction() const {
    if (!m_interaction)
        m_interaction =
            m_root ? m_root->mouse_interaction(m_tree, m_node, m_cursor) : Interaction::None;
    return *m_interaction;
}

DumpNode UserInterface::dump() {
    m_interaction.reset();
    if (!m_root)
        return {};
    DumpNode root = dump_element(m_root, m_tree, m_node);
    OverlayList overlays;
    m_root->overlay(m_tree, m_node, {}, overlays);
    LayoutContext layout_context{m_fonts, m_text_size, &m_theme};
    // Overlays appear as the last children of the root, in the order they are drawn, after a
    // layout of their own.
    for (auto& overlay : overlays.overlays) {
        Node node = overlay->layout(layout_context, m_size);
        DumpNode d;
        overlay->dump(node, d);
        root.children.push_back(std::move(d));
    }
    return root;
}

std::optional<std::string> UserInterface::text_of(const std::string& id) {
    TextQuery query(id);
    operate(query);
    return query.text;
}

std::optional<std::string> UserInterface::focused() {
    FocusQuery query;
    operate(query);
    return query.focused;
}

} // namespace darv::ui
