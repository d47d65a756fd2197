#pragma once

// The widget styles: every look of the interface's stock widgets, named by role.
//
// A style is a pure function of the widget's status and at most a few values captured when the
// widget is built; it reads the current palette every time it is called, so switching the
// appearance recolours every widget at the next draw without rebuilding any style. Corners are
// 8 px and borders 1 px unless a style says otherwise; 999 px means fully round. Styles without
// captured values are plain functions usable directly as the toolkit's style callbacks; styles
// with captured values return such a callback.

#include "kit/palette.h"

#include <darv/ui/style.h>

#include <cstddef>

namespace darv::app {

// The slot's colour at a given alpha, and with its own alpha scaled (clamped to 1).
ui::Color at(const ui::Color& colour, float alpha);
ui::Color alpha_times(const ui::Color& colour, float factor);

// Buttons.
ui::ButtonStyle style_button_primary(const ui::Theme&, ui::ButtonStatus status);
ui::ButtonStyle style_button_secondary(const ui::Theme&, ui::ButtonStatus status);
ui::ButtonStyle style_button_ghost(const ui::Theme&, ui::ButtonStatus status);
ui::ButtonStyle style_button_accent_link(const ui::Theme&, ui::ButtonStatus status);
ui::ButtonStyle style_button_danger_ghost(const ui::Theme&, ui::ButtonStatus status);
ui::ButtonStyle style_button_outline(const ui::Theme&, ui::ButtonStatus status);
ui::ButtonStyle style_pill_button(const ui::Theme&, ui::ButtonStatus status);

// Buttons with a captured flag.
ui::ButtonStyleFn style_icon_toggle(bool on);
ui::ButtonStyleFn style_chip(bool selected);
ui::ButtonStyleFn style_filter_chip(bool selected);
ui::ButtonStyleFn style_template_card(bool selected);
ui::ButtonStyleFn style_list_row(bool selected);
ui::ButtonStyleFn style_segment(bool selected);

// Containers.
ui::ContainerStyle style_window(const ui::Theme&);
ui::ContainerStyle style_card(const ui::Theme&);
ui::ContainerStyle style_card_selected(const ui::Theme&);
ui::ContainerStyle style_sheet(const ui::Theme&);
ui::ContainerStyle style_popover(const ui::Theme&);
ui::ContainerStyle style_floating_panel(const ui::Theme&);
ui::ContainerStyle style_tooltip(const ui::Theme&);
ui::ContainerStyle style_keycap(const ui::Theme&);
ui::ContainerStyle style_scrim(const ui::Theme&);
// White in every palette, over the palette's page shadow: what sits under every page image.
ui::ContainerStyle style_page(const ui::Theme&);
ui::ContainerStyle style_inset(const ui::Theme&);
ui::ContainerStyle style_inset_rounded(const ui::Theme&);
ui::ContainerStyle style_segmented_track(const ui::Theme&);
ui::ContainerStyle style_divider(const ui::Theme&);
ui::ContainerStyle style_bar_track(const ui::Theme&);
ui::ContainerStyle style_faint_pill(const ui::Theme&);
ui::ContainerStyle style_success(const ui::Theme&);
ui::ContainerStyle style_accent_dot(const ui::Theme&);
ui::ContainerStyle style_app_mark(const ui::Theme&);

// Containers with captured values.
ui::ContainerStyleFn style_count_badge(bool selected);
ui::ContainerStyleFn style_tag_pill(bool active);
ui::ContainerStyleFn style_accent_marker(bool on);
ui::ContainerStyleFn style_rail_row(bool held, bool hovered, bool marked);
ui::ContainerStyleFn style_index_card(bool lifted, bool current, bool selected);
// Tone 0 plain, 1 outlined, 2 danger, 3 accent; other tones read as 0.
ui::ContainerStyleFn style_toned_card(std::uint8_t tone);
ui::ContainerStyleFn style_ring(bool on);
// Tag colour 0-4, or 5 (and above) for no colour: an empty ring.
ui::ContainerStyleFn style_colour_dot(std::size_t tag_colour);
ui::ContainerStyleFn style_tag_bar(std::size_t tag_colour);
ui::ContainerStyleFn style_swatch(ui::Color colour);
ui::ContainerStyleFn style_colour_fill(ui::Color colour);
ui::ContainerStyleFn style_colour_bar(ui::Color colour);
ui::ContainerStyleFn style_colour_chip(ui::Color colour);
ui::ContainerStyleFn style_colour_mark(ui::Color colour, float opacity);

// Text entry.
ui::TextInputStyle style_text_input(const ui::Theme&, ui::InputStatus status);
ui::TextInputStyle style_text_input_plain(const ui::Theme&, ui::InputStatus status);
ui::TextEditorStyle style_text_editor(const ui::Theme&, ui::InputStatus status);

// Switches and scroll bars.
ui::TogglerStyle style_toggle(const ui::Theme&, ui::TogglerStatus status, bool is_on);
ui::ScrollableStyle style_scrollable(const ui::Theme&, ui::ScrollableStatus status);

} // namespace darv::app
