#pragma once

// Window events as the toolkit delivers them to widgets and to event subscriptions. Every event
// is a plain value; `Event` is one flat variant so handlers can test for exactly the kinds they
// care about.

#include "darv/ui/geometry.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace darv::ui {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Duration = Clock::duration;

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Other };

// Held modifier keys as a bit set; the bit values are fixed (Shift is 4).
struct Modifiers {
    static constexpr std::uint32_t shift_bit = 0b100;
    static constexpr std::uint32_t ctrl_bit = 0b100 << 3;
    static constexpr std::uint32_t alt_bit = 0b100 << 6;
    static constexpr std::uint32_t logo_bit = 0b100 << 9;

    std::uint32_t bits = 0;

    bool operator==(const Modifiers&) const = default;
    bool shift() const { return bits & shift_bit; }
    bool control() const { return bits & ctrl_bit; }
    bool alt() const { return bits & alt_bit; }
    bool logo() const { return bits & logo_bit; }
    bool is_empty() const { return bits == 0; }

    static Modifiers of(bool shift, bool ctrl, bool alt, bool logo) {
        return Modifiers{(shift ? shift_bit : 0) | (ctrl ? ctrl_bit : 0) | (alt ? alt_bit : 0) |
                         (logo ? logo_bit : 0)};
    }
    static Modifiers with_shift() { return {shift_bit}; }
    static Modifiers with_ctrl() { return {ctrl_bit}; }
};

enum class NamedKey : std::uint8_t {
    Enter,
    Tab,
    Space,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Home,
    End,
    PageUp,
    PageDown,
    Backspace,
    Delete,
    Escape,
    Insert,
    Shift,
    Control,
    Alt,
    Super,
    CapsLock,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Unidentified
};

std::string_view named_key_name(NamedKey key);

// A logical key: a named key or the character(s) the layout assigns to the key.
struct Key {
    std::variant<NamedKey, std::string> value = NamedKey::Unidentified;

    bool operator==(const Key&) const = default;

    static Key named(NamedKey k) { return Key{k}; }
    static Key character(std::string c) { return Key{std::move(c)}; }
    bool is(NamedKey k) const {
        auto* n = std::get_if<NamedKey>(&value);
        return n && *n == k;
    }
    bool is(std::string_view c) const {
        auto* s = std::get_if<std::string>(&value);
        return s && *s == c;
    }
    std::optional<NamedKey> as_named() const {
        if (auto* n = std::get_if<NamedKey>(&value))
            return *n;
        return std::nullopt;
    }
    const std::string* as_character() const { return std::get_if<std::string>(&value); }
};

// Amount of a wheel turn: lines (clicky wheels) or pixels (touchpads). Positive y scrolls up.
struct ScrollDelta {
    enum class Unit : std::uint8_t { Lines, Pixels };
    Unit unit = Unit::Lines;
    float x = 0;
    float y = 0;

    bool operator==(const ScrollDelta&) const = default;
};

struct CursorMoved {
    Point position;
    bool operator==(const CursorMoved&) const = default;
};
struct CursorEntered {
    bool operator==(const CursorEntered&) const = default;
};
struct CursorLeft {
    bool operator==(const CursorLeft&) const = default;
};
struct ButtonPressed {
    MouseButton button = MouseButton::Left;
    Instant time{};
    bool operator==(const ButtonPressed&) const = default;
};
struct ButtonReleased {
    MouseButton button = MouseButton::Left;
    Instant time{};
    bool operator==(const ButtonReleased&) const = default;
};
struct WheelScrolled {
    ScrollDelta delta;
    bool operator==(const WheelScrolled&) const = default;
};

// A key press (also auto-repeats). `text` is what the key types, merged in from the separate
// text-input event the platform sends. `latin` is the physical key's Latin letter or digit
// (lower case), so shortcuts work under non-Latin layouts.
struct KeyPressed {
    Key key;
    std::optional<std::string> text;
    Modifiers modifiers;
    std::optional<char> latin;
    bool repeat = false;
    bool operator==(const KeyPressed&) const = default;
};
struct KeyReleased {
    Key key;
    Modifiers modifiers;
    std::optional<char> latin;
    bool operator==(const KeyReleased&) const = default;
};
struct ModifiersChanged {
    Modifiers modifiers;
    bool operator==(const ModifiersChanged&) const = default;
};

struct ImeOpened {
    bool operator==(const ImeOpened&) const = default;
};
// Composition in progress: the text and the selected byte range inside it.
struct ImePreedit {
    std::string text;
    std::optional<std::pair<std::size_t, std::size_t>> selection;
    bool operator==(const ImePreedit&) const = default;
};
struct ImeCommit {
    std::string text;
    bool operator==(const ImeCommit&) const = default;
};
struct ImeClosed {
    bool operator==(const ImeClosed&) const = default;
};

struct WindowFocused {
    bool operator==(const WindowFocused&) const = default;
};
struct WindowUnfocused {
    bool operator==(const WindowUnfocused&) const = default;
};
struct WindowResized {
    Size size;
    bool operator==(const WindowResized&) const = default;
};
struct WindowCloseRequested {
    bool operator==(const WindowCloseRequested&) const = default;
};
// The system tells the program to end (SIGTERM or SIGINT: the session ending, `kill`). Unlike a
// close request there is no one at the window to answer a question.
struct EndRequested {
    bool operator==(const EndRequested&) const = default;
};
// Sent to the widget tree before each frame is drawn, with the frame's instant.
struct RedrawRequested {
    Instant now{};
    bool operator==(const RedrawRequested&) const = default;
};

using Event = std::variant<CursorMoved, CursorEntered, CursorLeft, ButtonPressed, ButtonReleased,
                           WheelScrolled, KeyPressed, KeyReleased, ModifiersChanged, ImeOpened,
                           ImePreedit, ImeCommit, ImeClosed, WindowFocused, WindowUnfocused,
                           WindowResized, WindowCloseRequested, RedrawRequested, EndRequested>;

inline bool is_mouse_event(const Event& e) {
    return e.index() <= 5;
}
inline bool is_keyboard_event(const Event& e) {
    return e.index() >= 6 && e.index() <= 8;
}
inline bool is_input_method_event(const Event& e) {
    return e.index() >= 9 && e.index() <= 12;
}
inline bool is_left_press(const Event& e) {
    auto* p = std::get_if<ButtonPressed>(&e);
    return p && p->button == MouseButton::Left;
}
inline bool is_left_release(const Event& e) {
    auto* p = std::get_if<ButtonReleased>(&e);
    return p && p->button == MouseButton::Left;
}

// Whether a widget consumed an event. Captured events stop at the layer that took them;
// window-wide listeners still see them, marked captured.
enum class Status : std::uint8_t { Ignored, Captured };
inline Status merge(Status a, Status b) {
    return a == Status::Captured || b == Status::Captured ? Status::Captured : Status::Ignored;
}

// The mouse pointer as a widget sees it. A levitating cursor (over a layer above this one, or
// outside a scrolled area) still reports its position for drags but hovers nothing.
struct Cursor {
    std::optional<Point> point;
    bool levitating = false;

    bool operator==(const Cursor&) const = default;

    static Cursor at(Point p) { return Cursor{p, false}; }
    static Cursor unavailable() { return Cursor{}; }
    std::optional<Point> position() const { return point; }
    // The position when it hovers `bounds`.
    std::optional<Point> position_over(const Rectangle& bounds) const {
        if (point && !levitating && bounds.contains(*point))
            return point;
        return std::nullopt;
    }
    bool is_over(const Rectangle& bounds) const { return position_over(bounds).has_value(); }
    // The position relative to the rectangle's corner, wherever the pointer is.
    std::optional<Point> position_in(const Rectangle& bounds) const {
        if (!point)
            return std::nullopt;
        return Point{point->x - bounds.x, point->y - bounds.y};
    }
    Cursor translated(Vector v) const {
        Cursor c = *this;
        if (c.point)
            c.point = *c.point + v;
        return c;
    }
    Cursor levitated() const { return Cursor{point, true}; }
};

// The pointer shape a widget asks for.
enum class Interaction : std::uint8_t {
    None,
    Idle,
    Pointer,
    Grab,
    Grabbing,
    Text,
    Crosshair,
    NotAllowed,
    ResizeHorizontal,
    ResizeVertical,
    Working
};

} // namespace darv::ui
