/*
 * Turns a widget's status and the current palette into the style values the toolkit draws with.
 * Small builders in the unnamed namespace assemble borders, button styles and container styles,
 * and by_status picks one of four colour pairs. The public functions are either callbacks
 * themselves or factories whose lambdas copy their flags, numbers or colours, so a returned
 * callback may outlive the call that made it. The lambdas call palette() in their own body and not
 * in the factory around them; moving that call out would freeze the colours at build time.
 */
#include "kit/styles.h"

#include <algorithm>

namespace darv::app {
namespace {

using ui::ButtonStatus;
using ui::ButtonStyle;
using ui::Color;
using ui::ContainerStyle;

constexpr float k_round = 999;

// Width comes before radius and both are floats, so swapping them still compiles: border(c, 1, 8)
// is a line of width 1 around corners of radius 8.
ui::Border border(Color colour, float width, float radius) { return {colour, width, radius}; }
// Rounds a background without drawing a line: the width is zero and the colour transparent, so
// only the radius has an effect.
ui::Border corners(float radius) { return {Color::transparent, 0, radius}; }

// A background of nullopt leaves the fill unset, while a transparent colour is a fill that is set.
// Without a border argument the button gets corners of 8 and no line. Fields not assigned here,
// such as the shadow, keep the defaults of ButtonStyle.
ButtonStyle button(std::optional<Color> background, Color text, ui::Border b = corners(8)) {
    ButtonStyle s;
    s.background = background;
    s.text_color = text;
    s.border = b;
    return s;
}

// Unlike button(), the default border here is a plain ui::Border and not corners of 8, so a caller
// that wants rounding has to pass it. A text colour of nullopt leaves text_color unset.
ContainerStyle box(std::optional<Color> text, std::optional<Color> background, ui::Border b = {},
                   ui::Shadow shadow = {}) {
    ContainerStyle s;
    s.text_color = text;
    s.background = background;
    s.border = b;
    s.shadow = shadow;
    return s;
}

// The four colours of a status: background or none, then the text colour.
struct StatusColours {
    std::optional<Color> background;
    Color text;
};
// The pairs come in the order active, hovered, pressed, disabled; they share one type, so a
// swapped pair compiles unnoticed. A status other than the three tested falls to active. One
// border serves all four, so a style built here changes colours with the status but not its
// outline.
ButtonStyle by_status(ButtonStatus status, StatusColours active, StatusColours hovered,
                      StatusColours pressed, StatusColours disabled, ui::Border b) {
    // Binds to one of the parameters, which live until the function returns, so no pair is copied.
    const StatusColours& pick = status == ButtonStatus::Hovered   ? hovered
                                : status == ButtonStatus::Pressed  ? pressed
                                : status == ButtonStatus::Disabled ? disabled
                                                                   : active;
    return button(pick.background, pick.text, b);
}

// For styles that show hover and press alike. Disabled is not engaged, so such a button looks the
// same disabled as at rest.
bool is_engaged(ButtonStatus status) {
    return status == ButtonStatus::Hovered || status == ButtonStatus::Pressed;
}

} // namespace

// Replaces the alpha and does not scale it: a colour of alpha 0.5 passed with 0.12 comes out at
// 0.12, not at 0.06.
Color at(const Color& colour, float alpha) { return colour.with_alpha(alpha); }

// Keeps the palette's own strength in the result: alpha 0.4 times 1.3 gives 0.52, while 0.9 times
// 1.3 would be 1.17 and is cut to 1. Only the upper end is limited, so factors should not be
// negative.
Color alpha_times(const Color& colour, float factor) {
    return colour.with_alpha(std::min(1.0f, colour.a * factor));
}

// The text colour is the same in all four pairs, so a disabled button is told apart by its fill
// alone.
ButtonStyle style_button_primary(const ui::Theme&, ButtonStatus status) {
    const Palette& p = palette();
    return by_status(status, {p.accent, p.on_accent}, {p.accent_hover, p.on_accent},
                     {p.accent_pressed, p.on_accent}, {p.hover, p.on_accent}, corners(8));
}

// Has no fill at rest or when disabled, so what lies behind shows through. The line keeps its
// colour when disabled; only the text fades.
ButtonStyle style_button_secondary(const ui::Theme&, ButtonStatus status) {
    const Palette& p = palette();
    return by_status(status, {std::nullopt, p.text}, {p.hover, p.text}, {p.pressed, p.text},
                     {std::nullopt, p.text_faint}, border(p.border_strong, 1, 8));
}

// With no line to mark its edge, the button answers hover in two ways at once: a fill appears and
// the text goes from text_muted to text.
ButtonStyle style_button_ghost(const ui::Theme&, ButtonStatus status) {
    const Palette& p = palette();
    return by_status(status, {std::nullopt, p.text_muted}, {p.hover, p.text}, {p.pressed, p.text},
                     {std::nullopt, p.text_faint}, corners(8));
}

// Has just two looks: hovered and pressed share one pair, active and disabled the other. A
// disabled link that must stand out needs some other sign from the caller.
ButtonStyle style_button_accent_link(const ui::Theme&, ButtonStatus status) {
    const Palette& p = palette();
    return by_status(status, {std::nullopt, p.accent_text}, {p.accent_tint, p.accent_text},
                     {p.accent_tint, p.accent_text}, {std::nullopt, p.accent_text}, corners(8));
}

// Matches style_button_ghost at rest and when disabled; the danger colour comes in only on hover
// and press. Because at() replaces the alpha, the tints are 12% and 20% whatever alpha the danger
// slot has.
ButtonStyle style_button_danger_ghost(const ui::Theme&, ButtonStatus status) {
    const Palette& p = palette();
    return by_status(status, {std::nullopt, p.text_muted}, {at(p.danger, 0.12f), p.danger},
                     {at(p.danger, 0.2f), p.danger}, {std::nullopt, p.text_faint}, corners(8));
}

// Differs from style_button_secondary in its line, which uses border and not border_strong, and in
// keeping the full text colour when disabled.
ButtonStyle style_button_outline(const ui::Theme&, ButtonStatus status) {
    const Palette& p = palette();
    return by_status(status, {std::nullopt, p.text}, {p.hover, p.text}, {p.pressed, p.text},
                     {std::nullopt, p.text}, border(p.border, 1, 8));
}

// Each state has a fill, unlike the outlined buttons above. Press looks like hover, and disabled
// looks like rest.
ButtonStyle style_pill_button(const ui::Theme&, ButtonStatus status) {
    const Palette& p = palette();
    return by_status(status, {p.surface, p.text}, {p.hover, p.text}, {p.hover, p.text},
                     {p.surface, p.text}, border(p.border_strong, 1, k_round));
}

// The flag is copied when the callback is made, so a change of state needs a new callback; an
// existing one keeps its look.
ui::ButtonStyleFn style_icon_toggle(bool on) {
    return [on](const ui::Theme&, ButtonStatus status) {
        const Palette& p = palette();
        if (on)
            return by_status(status, {p.accent_tint, p.accent_text},
                             {at(p.accent, 0.26f), p.accent_text},
                             {at(p.accent, 0.32f), p.accent_text}, {p.accent_tint, p.accent_text},
                             corners(k_round));
        // Switched off, the text stays muted in each state and only the fill reacts to the
        // pointer.
        return by_status(status, {std::nullopt, p.text_muted}, {p.hover, p.text_muted},
                         {p.pressed, p.text_muted}, {std::nullopt, p.text_muted},
                         corners(k_round));
    };
}

ui::ButtonStyleFn style_chip(bool selected) {
    return [selected](const ui::Theme&, ButtonStatus status) {
        const Palette& p = palette();
        // Selection is tested before the status, so a selected chip does not react to hover or
        // press.
        if (selected)
            return button(p.surface_raised, p.text, border(p.border_strong, 1, k_round));
        return button(is_engaged(status) ? p.hover : p.background, p.text_muted,
                      border(p.border, 1, k_round));
    };
}

// Selection shows only in the line and the pointer only in the fill, so the two combine into four
// distinct looks. The line is 1.5 wide in both cases and merely transparent when unselected, which
// keeps the border's geometry fixed.
ui::ButtonStyleFn style_filter_chip(bool selected) {
    return [selected](const ui::Theme& theme, ButtonStatus status) {
        const Palette& p = palette();
        std::optional<Color> background;
        if (is_engaged(status))
            background = p.hover;
        // The chip's own text sets its colour; the button's text colour is only inherited by
        // texts without one, so it takes the theme's.
        return button(background, theme.text,
                      border(selected ? p.text_muted : Color::transparent, 1.5f, k_round));
    };
}

ui::ButtonStyleFn style_template_card(bool selected) {
    return [selected](const ui::Theme&, ButtonStatus status) {
        const Palette& p = palette();
        std::optional<Color> background;
        if (is_engaged(status))
            background = p.hover;
        // Selection changes both the colour and the width of the line, 1.5 against 1, while the
        // hover fill applies to selected and unselected cards alike.
        return button(background, p.text,
                      selected ? border(p.accent, 1.5f, 14) : border(p.border, 1, 14));
    };
}

ui::ButtonStyleFn style_list_row(bool selected) {
    return [selected](const ui::Theme&, ButtonStatus status) {
        const Palette& p = palette();
        // A selected row ignores the status, so pointing at it or pressing it changes nothing.
        if (selected)
            return button(p.hover, p.text);
        std::optional<Color> background;
        // Selection and hover draw on the same palette slot; the hovered row sets its alpha to
        // 0.7, where the selected row keeps the slot's own alpha.
        if (status == ButtonStatus::Hovered)
            background = at(p.hover, 0.7f);
        else if (status == ButtonStatus::Pressed)
            background = p.pressed;
        return button(background, p.text_muted);
    };
}

ui::ButtonStyleFn style_segment(bool selected) {
    return [selected](const ui::Theme&, ButtonStatus status) {
        const Palette& p = palette();
        if (selected) {
            ButtonStyle s = button(p.surface_raised, p.text, border(p.sheet_border, 1, 6));
            // Set after the call because button() takes no shadow. The values are colour, offset
            // and blur; scaling the slot's alpha lets the shadow follow the palette, so 0.5 in the
            // palette becomes 0.3 here.
            s.shadow = {alpha_times(p.shadow, 0.6f), {0, 1}, 3};
            return s;
        }
        std::optional<Color> background;
        // Only hover brings a fill, so an unselected segment has none while it is pressed.
        if (status == ButtonStatus::Hovered)
            background = p.hover;
        // The transparent line repeats the width and radius of the selected segment, so both
        // states have the same border geometry.
        return button(background, p.text_muted, border(Color::transparent, 1, 6));
    };
}

ContainerStyle style_window(const ui::Theme&) { return box(std::nullopt, palette().background); }

ContainerStyle style_card(const ui::Theme&) {
    const Palette& p = palette();
    return box(p.text, p.surface, border(p.border, 1, 8));
}

// Equals style_card except for the colour of the line; the width stays 1, so selecting a card does
// not change its outline.
ContainerStyle style_card_selected(const ui::Theme&) {
    const Palette& p = palette();
    return box(p.text, p.surface, border(p.accent, 1, 8));
}

// First of four graded shadows: sheet, popover, floating panel, tooltip. Their alpha factors are
// 1.3, 1.0, 0.7 and 0.5, their offsets 16, 8, 4 and 2, their blurs 48, 28, 16 and 8. Keep that
// order when tuning one of them, since it shows which surface floats higher.
ContainerStyle style_sheet(const ui::Theme&) {
    const Palette& p = palette();
    return box(p.text, p.surface, border(p.sheet_border, 1, 14),
               {alpha_times(p.shadow, 1.3f), {0, 16}, 48});
}

ContainerStyle style_popover(const ui::Theme&) {
    const Palette& p = palette();
    return box(p.text, p.surface, border(p.sheet_border, 1, 14),
               {alpha_times(p.shadow, 1.0f), {0, 8}, 28});
}

ContainerStyle style_floating_panel(const ui::Theme&) {
    const Palette& p = palette();
    return box(p.text, p.surface, border(p.border_strong, 1, 16),
               {alpha_times(p.shadow, 0.7f), {0, 4}, 16});
}

ContainerStyle style_tooltip(const ui::Theme&) {
    const Palette& p = palette();
    return box(p.text, p.surface, border(p.border_strong, 1, k_round),
               {alpha_times(p.shadow, 0.5f), {0, 2}, 8});
}

// With zero blur the shadow is a hard copy of the box one pixel lower. It has the colour of the
// line, so the lower edge looks thicker, like the side of a key.
ContainerStyle style_keycap(const ui::Theme&) {
    const Palette& p = palette();
    return box(p.text_muted, p.input_background, border(p.border_strong, 1, 6),
               {p.border_strong, {0, 1}, 0});
}

ContainerStyle style_scrim(const ui::Theme&) { return box(std::nullopt, palette().scrim); }

// The fill is fixed, but the shadow's colour, offset and blur are all taken from the palette, so
// each palette can set how a page stands out from its background.
ContainerStyle style_page(const ui::Theme&) {
    const Palette& p = palette();
    return box(std::nullopt, Color::white, {},
               {p.page_shadow, {p.page_shadow_offset_x, p.page_shadow_offset_y},
                p.page_shadow_blur});
}

ContainerStyle style_inset(const ui::Theme&) {
    const Palette& p = palette();
    return box(p.text, p.input_background);
}

// Besides the corners, this differs from style_inset in leaving the text colour unset, so swapping
// the two can change the colour of text that inherits it.
ContainerStyle style_inset_rounded(const ui::Theme&) {
    return box(std::nullopt, palette().input_background, corners(8));
}

// A 6% veil of the text colour works under either kind of palette: dark text darkens the track,
// light text lightens it.
ContainerStyle style_segmented_track(const ui::Theme&) {
    return box(std::nullopt, at(palette().text, 0.06f), corners(8));
}

ContainerStyle style_divider(const ui::Theme&) { return box(std::nullopt, palette().border); }

ContainerStyle style_bar_track(const ui::Theme&) {
    return box(std::nullopt, palette().border, corners(2));
}

ContainerStyle style_faint_pill(const ui::Theme&) {
    return box(std::nullopt, at(palette().text_faint, 0.75f), corners(2));
}

ContainerStyle style_success(const ui::Theme&) {
    return box(std::nullopt, palette().success, corners(1));
}

ContainerStyle style_accent_dot(const ui::Theme&) {
    return box(std::nullopt, palette().accent, corners(3));
}

// Fill and line are constants and no palette is read, so the mark looks the same in each
// appearance.
ContainerStyle style_app_mark(const ui::Theme&) {
    return box(std::nullopt, Color::hex(0x131824), border(at(Color::white, 0.08f), 1, 14));
}

ui::ContainerStyleFn style_count_badge(bool selected) {
    return [selected](const ui::Theme&) {
        const Palette& p = palette();
        return selected ? box(p.on_accent, p.accent, corners(6))
                        : box(p.text_muted, at(p.text, 0.07f), corners(6));
    };
}

ui::ContainerStyleFn style_tag_pill(bool active) {
    return [active](const ui::Theme&) {
        const Palette& p = palette();
        return active ? box(p.accent_text, p.accent_tint, corners(k_round))
                      : box(p.text_muted, p.hover, corners(k_round));
    };
}

// Switched off, it gives a container without a fill, so the element can stay in the layout and
// keep its place while showing nothing.
ui::ContainerStyleFn style_accent_marker(bool on) {
    return [on](const ui::Theme&) {
        std::optional<Color> background;
        if (on)
            background = palette().accent;
        return box(std::nullopt, background, corners(1));
    };
}

// The flags are ranked held, hovered, marked: a row that is both hovered and marked gets the full
// hover colour, and a held row ignores the other two.
ui::ContainerStyleFn style_rail_row(bool held, bool hovered, bool marked) {
    return [=](const ui::Theme&) {
        const Palette& p = palette();
        if (held)
            return box(std::nullopt, p.pressed, border(p.border_strong, 1, 8));
        std::optional<Color> background;
        if (hovered)
            background = p.hover;
        else if (marked)
            background = at(p.hover, 0.7f);
        // The transparent line has the width and radius of the held row's line, so holding a row
        // does not change its border geometry.
        return box(std::nullopt, background, border(Color::transparent, 1, 8));
    };
}

// Each part of the look ranks the flags for itself: lifted beats current for the fill, selected
// beats current for the line, and lifted alone adds the shadow. A card that is lifted and selected
// thus has the pressed fill, the accent line of 1.5 and a shadow.
ui::ContainerStyleFn style_index_card(bool lifted, bool current, bool selected) {
    return [=](const ui::Theme&) {
        const Palette& p = palette();
        Color background = lifted ? p.pressed : current ? p.surface : p.input_background;
        ui::Border b = selected  ? border(p.accent, 1.5f, 14)
                       : current ? border(p.border_strong, 1, 14)
                                 : border(p.border, 1, 14);
        ui::Shadow shadow;
        if (lifted)
            shadow = {alpha_times(p.shadow, 1.0f), {0, 6}, 18};
        return box(p.text, background, b, shadow);
    };
}

ui::ContainerStyleFn style_toned_card(std::uint8_t tone) {
    return [tone](const ui::Theme&) {
        const Palette& p = palette();
        switch (tone) {
        case 1:
            return box(p.text, Color::transparent, border(p.border, 1, 8));
        case 2:
            // Fill and line come from one palette slot with the line five times as strong, 0.35
            // over 0.07, so the edge stays visible against the tint. The accent tone keeps the
            // same ratio with 0.45 over 0.09.
            return box(p.text, at(p.danger, 0.07f), border(at(p.danger, 0.35f), 1, 8));
        case 3:
            return box(p.text, at(p.accent, 0.09f), border(at(p.accent, 0.45f), 1, 8));
        default:
            return box(p.text, p.surface, border(p.border, 1, 8));
        }
    };
}

// The fill is surface in both states; being on shows as a thick accent line, 4.5 against 1.5,
// around that unchanged centre.
ui::ContainerStyleFn style_ring(bool on) {
    return [on](const ui::Theme&) {
        const Palette& p = palette();
        return box(std::nullopt, p.surface,
                   on ? border(p.accent, 4.5f, k_round) : border(p.border_strong, 1.5f, k_round));
    };
}

ui::ContainerStyleFn style_colour_dot(std::size_t tag_colour) {
    return [tag_colour](const ui::Theme&) {
        const Palette& p = palette();
        // The test comes before the lookup, so the palette is asked only for indexes 0 to 4. The
        // line is 1.25 wide in both branches and is transparent where the fill shows the colour.
        if (tag_colour < 5)
            return box(std::nullopt, p.tag_colour(tag_colour),
                       border(Color::transparent, 1.25f, k_round));
        return box(std::nullopt, std::nullopt, border(p.text_faint, 1.25f, k_round));
    };
}

// Larger indexes are clamped to 4, so a bar has a fill for any input: index 7 gives colour 4 here,
// where style_colour_dot gives an empty ring.
ui::ContainerStyleFn style_tag_bar(std::size_t tag_colour) {
    return [tag_colour](const ui::Theme&) {
        return box(std::nullopt, palette().tag_colour(std::min<std::size_t>(tag_colour, 4)),
                   corners(2));
    };
}

// The faint line in the text colour keeps a swatch visible when its own colour is close to the
// background. The line follows the palette; the swatch colour is fixed.
ui::ContainerStyleFn style_swatch(Color colour) {
    return [colour](const ui::Theme&) {
        return box(std::nullopt, colour, border(at(palette().text, 0.25f), 1, k_round));
    };
}

// The captured colour does not follow the palette. If a caller passes a palette slot, the style
// has to be built again after the appearance changes; the same holds for the other styles that
// take a colour.
ui::ContainerStyleFn style_colour_fill(Color colour) {
    return [colour](const ui::Theme&) { return box(std::nullopt, colour); };
}

ui::ContainerStyleFn style_colour_bar(Color colour) {
    return [colour](const ui::Theme&) { return box(std::nullopt, colour, corners(2)); };
}

ui::ContainerStyleFn style_colour_chip(Color colour) {
    return [colour](const ui::Theme&) {
        return box(std::nullopt, colour, corners(2), {at(Color::black, 0.18f), {0, 1}, 4});
    };
}

// The opacity replaces the alpha of the given colour and is not multiplied with it.
ui::ContainerStyleFn style_colour_mark(Color colour, float opacity) {
    return [colour, opacity](const ui::Theme&) {
        return box(std::nullopt, at(colour, opacity), corners(1));
    };
}

ui::TextInputStyle style_text_input(const ui::Theme&, ui::InputStatus status) {
    const Palette& p = palette();
    Color edge = status == ui::InputStatus::Hovered   ? p.border_strong
                 : status == ui::InputStatus::Focused ? p.accent_focus
                                                      : p.border;
    // Filled by position, and the last four values are all colours, so a swap would compile
    // unnoticed: two faint ones, then the entered text, then the selection.
    return {p.input_background, border(edge, 1, 8), p.text_faint, p.text_faint, p.text,
            p.accent_selection};
}

// Has neither fill nor line, so any frame has to come from the container around it. Disabled
// therefore shows in the entered text alone.
ui::TextInputStyle style_text_input_plain(const ui::Theme&, ui::InputStatus status) {
    const Palette& p = palette();
    Color value = status == ui::InputStatus::Disabled ? p.text_faint : p.text;
    return {Color::transparent, {}, p.text_faint, p.text_faint, value, p.accent_selection};
}

// Starts from the style of the single-line input, so a change there reaches the editor too; only
// the icon is hidden.
ui::TextEditorStyle style_text_editor(const ui::Theme& theme, ui::InputStatus status) {
    ui::TextEditorStyle s = style_text_input(theme, status);
    s.icon = Color::transparent;
    return s;
}

ui::TogglerStyle style_toggle(const ui::Theme&, ui::TogglerStatus status, bool is_on) {
    const Palette& p = palette();
    ui::TogglerStyle s;
    // A disabled switch takes the colours of an off switch even when it is on, so colour alone
    // does not tell its value.
    bool lit = is_on && status != ui::TogglerStatus::Disabled;
    s.background = lit ? p.accent : p.pressed;
    s.foreground = lit ? p.on_accent : p.text_muted;
    s.text_color = p.text;
    s.padding_ratio = 0.18f;
    return s;
}

ui::ScrollableStyle style_scrollable(const ui::Theme&, ui::ScrollableStatus status) {
    const Palette& p = palette();
    ui::RailStyle rail;
    // At rest the scroller has 60% of the slot's alpha; any other status brings it to full
    // strength.
    rail.scroller_color = status == ui::ScrollableStatus::Active
                              ? alpha_times(p.border_strong, 0.6f)
                              : p.border_strong;
    rail.scroller_border = corners(4);
    ui::ScrollableStyle s;
    // Both rails receive a copy of the same style, so a change of status strengthens the two bars
    // together.
    s.vertical_rail = rail;
    s.horizontal_rail = rail;
    s.auto_scroll.background = p.surface;
    s.auto_scroll.border = ui::Border{p.border_strong, 1, ui::Radius(999)};
    s.auto_scroll.icon = p.text_muted;
    return s;
}

} // namespace darv::app
