#pragma once

// Operations reach widgets by id through the tree: focus, text-cursor and scroll requests.
// Widgets offer their state through the small target interfaces below; an operation visits
// every widget in tree order.

#include "darv/ui/geometry.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace darv::ui {

// Offsets in pixels from the start edges; an absent axis stays as it is.
struct AbsoluteOffset {
    std::optional<float> x;
    std::optional<float> y;
    bool operator==(const AbsoluteOffset&) const = default;
};
// Offsets from 0 (start) to 1 (end).
struct RelativeOffset {
    std::optional<float> x;
    std::optional<float> y;
    bool operator==(const RelativeOffset&) const = default;
};

class Focusable {
public:
    virtual ~Focusable() = default;
    virtual bool is_focused() const = 0;
    virtual void focus() = 0;
    virtual void unfocus() = 0;
};

class TextInputTarget {
public:
    virtual ~TextInputTarget() = default;
    virtual void select_all() = 0;
    virtual void move_cursor_to_front() = 0;
    virtual void move_cursor_to_end() = 0;
    virtual void move_cursor_to(std::size_t position) = 0;
    // Selects [start, end) in the widget's own units (a field counts grapheme clusters).
    virtual void select_range(std::size_t start, std::size_t end) { (void)start, (void)end; }
    // The text the widget shows, for tests and for handlers that read a field by id.
    virtual std::optional<std::string> text() const { return std::nullopt; }
};

class ScrollTarget {
public:
    virtual ~ScrollTarget() = default;
    virtual void snap_to(RelativeOffset offset) = 0;
    virtual void scroll_to(AbsoluteOffset offset) = 0;
    virtual void scroll_by(AbsoluteOffset delta) = 0;
    // Brings row `row` of a `VirtualColumn` content to the top of the view, as far as the
    // scroll allows; other content ignores it.
    virtual void scroll_to_row(std::size_t row) { (void)row; }
    // Whether the content must be laid out again for the offset an operation gave.
    virtual bool needs_layout() const { return false; }
};

using WidgetId = std::optional<std::string>;

class Operation {
public:
    virtual ~Operation() = default;
    virtual void focusable(Focusable& target, const WidgetId& id) { (void)target, (void)id; }
    virtual void text_input(TextInputTarget& target, const WidgetId& id) { (void)target, (void)id; }
    virtual void scrollable(ScrollTarget& target, const WidgetId& id, Rectangle bounds,
                            Rectangle content_bounds) {
        (void)target, (void)id, (void)bounds, (void)content_bounds;
    }
};

// The widget operations a task can ask for.
struct WidgetOperation {
    enum class Kind : std::uint8_t {
        Focus,
        Unfocus,
        FocusNext,
        FocusPrevious,
        SelectAll,
        MoveCursorToFront,
        MoveCursorToEnd,
        MoveCursorTo,
        ScrollTo,
        ScrollBy,
        SnapTo,
        SelectRange,
        ScrollToRow
    };
    Kind kind = Kind::Focus;
    std::string id;
    std::size_t position = 0;
    AbsoluteOffset absolute;
    RelativeOffset relative;
    std::size_t end = 0; // of a selected range

    bool operator==(const WidgetOperation&) const = default;

    static WidgetOperation make(Kind kind, std::string id = {}, std::size_t position = 0,
                                AbsoluteOffset absolute = {}, RelativeOffset relative = {}) {
        WidgetOperation op;
        op.kind = kind;
        op.id = std::move(id);
        op.position = position;
        op.absolute = absolute;
        op.relative = relative;
        return op;
    }
    static WidgetOperation focus(std::string id) { return make(Kind::Focus, std::move(id)); }
    static WidgetOperation unfocus() { return make(Kind::Unfocus); }
    static WidgetOperation focus_next() { return make(Kind::FocusNext); }
    static WidgetOperation focus_previous() { return make(Kind::FocusPrevious); }
    static WidgetOperation select_all(std::string id) {
        return make(Kind::SelectAll, std::move(id));
    }
    static WidgetOperation move_cursor_to_front(std::string id) {
        return make(Kind::MoveCursorToFront, std::move(id));
    }
    static WidgetOperation move_cursor_to_end(std::string id) {
        return make(Kind::MoveCursorToEnd, std::move(id));
    }
    static WidgetOperation move_cursor_to(std::string id, std::size_t position) {
        return make(Kind::MoveCursorTo, std::move(id), position);
    }
    static WidgetOperation select_range(std::string id, std::size_t start, std::size_t end) {
        WidgetOperation op = make(Kind::SelectRange, std::move(id), start);
        op.end = end;
        return op;
    }
    static WidgetOperation scroll_to(std::string id, AbsoluteOffset offset) {
        return make(Kind::ScrollTo, std::move(id), 0, offset);
    }
    static WidgetOperation scroll_by(std::string id, AbsoluteOffset delta) {
        return make(Kind::ScrollBy, std::move(id), 0, delta);
    }
    static WidgetOperation snap_to(std::string id, RelativeOffset offset) {
        return make(Kind::SnapTo, std::move(id), 0, {}, offset);
    }
    static WidgetOperation scroll_to_row(std::string id, std::size_t row) {
        return make(Kind::ScrollToRow, std::move(id), row);
    }
};

// The text of the text widget with an id, if there is one.
class TextQuery : public Operation {
public:
    explicit TextQuery(std::string id) : m_id(std::move(id)) {}
    void text_input(TextInputTarget& target, const WidgetId& id) override {
        if (id == m_id && !text)
            text = target.text();
    }
    std::optional<std::string> text;

private:
    std::string m_id;
};

// Which widget holds the keyboard focus, if any (an id-less focused widget gives "").
class FocusQuery : public Operation {
public:
    void focusable(Focusable& target, const WidgetId& id) override {
        if (target.is_focused())
            focused = id.value_or("");
    }
    std::optional<std::string> focused;
};

} // namespace darv::ui
