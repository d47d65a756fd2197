#pragma once

// Style records of the stock widgets and the theme they default to. A widget's style is a
// function of its status, called every time it draws, so styles that read program-wide values
// (the current palette) follow them without rebuilding the view.

#include "darv/ui/color.h"
#include "darv/ui/geometry.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace darv::ui {

// Corner radii; 999 or any value above half the short side means fully round.
struct Radius {
    float top_left = 0;
    float top_right = 0;
    float bottom_right = 0;
    float bottom_left = 0;

    constexpr Radius() = default;
    constexpr Radius(float all)
        : top_left(all), top_right(all), bottom_right(all), bottom_left(all) {}
    constexpr Radius(float tl, float tr, float br, float bl)
        : top_left(tl), top_right(tr), bottom_right(br), bottom_left(bl) {}
    bool operator==(const Radius&) const = default;
    bool is_zero() const { return !top_left && !top_right && !bottom_right && !bottom_left; }
};

struct Border {
    Color color = Color::transparent;
    float width = 0;
    Radius radius;

    bool operator==(const Border&) const = default;
};

struct Shadow {
    Color color = Color::transparent;
    Vector offset;
    float blur_radius = 0;

    bool operator==(const Shadow&) const = default;
};

// A filled, bordered, shadowed box: the one shape every box-like widget draws.
struct Quad {
    std::optional<Color> background;
    Border border;
    Shadow shadow;

    bool operator==(const Quad&) const = default;
};

// A container's look may follow the pointer (rows that light up on hover).
enum class ContainerStatus : std::uint8_t { Active, Hovered };

struct ContainerStyle {
    std::optional<Color> text_color;
    std::optional<Color> background;
    Border border;
    Shadow shadow;

    bool operator==(const ContainerStyle&) const = default;
};

enum class ButtonStatus : std::uint8_t { Active, Hovered, Pressed, Disabled };

struct ButtonStyle {
    std::optional<Color> background;
    Color text_color = Color::black;
    Border border;
    Shadow shadow;

    bool operator==(const ButtonStyle&) const = default;
};

enum class InputStatus : std::uint8_t { Active, Hovered, Focused, Disabled };

// For text fields; a text area uses the same record and ignores `icon`.
struct TextInputStyle {
    Color background = Color::white;
    Border border;
    Color icon = Color::black;
    Color placeholder = Color::black;
    Color value = Color::black;
    Color selection = Color::black;

    bool operator==(const TextInputStyle&) const = default;
};
using TextEditorStyle = TextInputStyle;

enum class TogglerStatus : std::uint8_t { Active, Hovered, Disabled };

struct TogglerStyle {
    Color background = Color::black; // the track
    float background_border_width = 0;
    Color background_border_color = Color::transparent;
    Color foreground = Color::white; // the knob
    float foreground_border_width = 0;
    Color foreground_border_color = Color::transparent;
    std::optional<Color> text_color;
    float padding_ratio = 0.1f; // knob inset as a share of the track height

    bool operator==(const TogglerStyle&) const = default;
};

enum class ScrollableStatus : std::uint8_t { Active, Hovered, Dragged };

struct RailStyle {
    std::optional<Color> background;
    Border border;
    Color scroller_color = Color::black;
    Border scroller_border;

    bool operator==(const RailStyle&) const = default;
};

// The round marker left where a middle-button press started auto-scrolling, with arrows for
// the directions the view can move.
struct AutoScrollStyle {
    std::optional<Color> background;
    Border border;
    Shadow shadow;
    Color icon = Color::black;

    bool operator==(const AutoScrollStyle&) const = default;
};

struct ScrollableStyle {
    ContainerStyle container;
    RailStyle vertical_rail;
    RailStyle horizontal_rail;
    std::optional<Color> gap;
    AutoScrollStyle auto_scroll;

    bool operator==(const ScrollableStyle&) const = default;
};

// The toolkit theme: the window background and the colours stock widgets use without a style.
struct Theme {
    Color background = Color::white;
    Color text = Color::black;
    Color primary = Color::hex(0x5e7ce2);
    Color on_primary = Color::white;
    Color success = Color::hex(0x12664f);
    Color danger = Color::hex(0xc3423f);
    Color muted = Color::hex(0xd0d0d0);
    // The theme's name as the program calls it ("Light", "Dark", "Sepia").
    std::string name = "Light";

    bool operator==(const Theme&) const = default;

    static Theme light() { return Theme{}; }
    static Theme dark() {
        return Theme{Color::hex(0x202225), Color::hex(0xeeeeee), Color::hex(0x5e7ce2), Color::white,
                     Color::hex(0x12664f), Color::hex(0xc3423f), Color::hex(0x444444), "Dark"};
    }
    Theme with_name(std::string n) const {
        Theme t = *this;
        t.name = std::move(n);
        return t;
    }
};

using ContainerStyleFn = std::function<ContainerStyle(const Theme&)>;
using ContainerStatusStyleFn = std::function<ContainerStyle(const Theme&, ContainerStatus)>;
using ButtonStyleFn = std::function<ButtonStyle(const Theme&, ButtonStatus)>;
using TogglerStyleFn = std::function<TogglerStyle(const Theme&, TogglerStatus, bool is_toggled)>;
using ScrollableStyleFn = std::function<ScrollableStyle(const Theme&, ScrollableStatus)>;

ButtonStyle default_button_style(const Theme& theme, ButtonStatus status);
TogglerStyle default_toggler_style(const Theme& theme, TogglerStatus status, bool is_toggled);
ScrollableStyle default_scrollable_style(const Theme& theme, ScrollableStatus status);

} // namespace darv::ui
