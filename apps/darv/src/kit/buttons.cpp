/*
 * Builds a finished push button from a ButtonSpec. The size flags choose the measurements and the
 * variant chooses colour, style and Latin weight; these choices then feed the icon, label and
 * hint, which are collected in that order and laid out by reading direction. The row goes into a
 * container and the container into the button. The spec is taken by value, so the hint and the
 * message are moved out of it.
 */
#include "kit/buttons.h"

#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"

#include <darv/core/lang.h>

namespace darv::app {
namespace {

// Filled by position in ui_button, so the field order must match the braces there: {28, 10, 14,
// 12} is 28 px high with 10 px at each side, a 14 px icon and a 12 px label.
struct SizeRow {
    float height;
    float side_padding;
    float icon;
    float label;
};

struct VariantRow {
    ui::Color colour;
    ui::ButtonStyleFn style;
    ui::Weight latin_weight;
};

// Primary leaves the switch and shares the final return, so a value outside the enum also gets the
// primary look.
VariantRow variant_row(ButtonVariant variant, const Palette& p) {
    switch (variant) {
    case ButtonVariant::Secondary:
        return {p.text, style_button_secondary, ui::Weight::Medium};
    case ButtonVariant::Ghost:
        return {p.text_muted, style_button_ghost, ui::Weight::Medium};
    case ButtonVariant::AccentLink:
        return {p.accent_text, style_button_accent_link, ui::Weight::Medium};
    case ButtonVariant::Primary:
        break;
    }
    return {p.on_accent, style_button_primary, ui::Weight::Semibold};
}

} // namespace

ui::Element ui_button(ButtonSpec spec) {
    const Palette& p = palette();
    const SizeRow size = spec.large    ? SizeRow{36, 16, 16, 13}
                         : spec.medium ? SizeRow{32, 12, 16, 13}
                                       : SizeRow{28, 10, 14, 12};
    const VariantRow variant = variant_row(spec.variant, p);

    std::vector<ui::Element> parts;
    if (spec.icon)
        parts.push_back(ui_icon(*spec.icon, size.icon, variant.colour));
    if (!spec.label.empty()) {
        // A label holding both scripts is given the variant's colour outright.
        if (has_arabic_script(spec.label) && has_latin_letter(spec.label)) {
            parts.push_back(nudge_element(
                spec.label, mixed_script_text(spec.label, size.label, variant.colour,
                                              inter(variant.latin_weight), ui::Wrapping::None)));
        } else {
            // The plain label takes the text colour the button style gives for its state.
            ui::Text label = bilingual_text(spec.label, size.label);
            // A right-to-left label keeps the font bilingual_text chose; Inter is set for the
            // others.
            if (core::text_direction(spec.label) != core::Direction::Rtl)
                label.font(inter(variant.latin_weight));
            parts.push_back(nudge_text(spec.label, std::move(label)));
        }
    }
    if (spec.hint) {
        ui::Color hint_colour = spec.variant == ButtonVariant::Primary
                                    ? p.on_accent.with_alpha(0.6f)
                                    : p.text_faint;
        parts.push_back(
            bilingual_text(std::move(*spec.hint), 11).color(hint_colour).font(inter(ui::Weight::Medium)));
    }

    ui::Row row = reading_row(spec.rtl, std::move(parts))
                      .spacing(6)
                      .height(ui::Length::fill())
                      .align_y(ui::Alignment::Center);
    // A large button needs the full width on both the container and the button: the container's
    // lets the row be centred, the button's makes it fill its parent.
    ui::Container content = ui::container(std::move(row));
    if (spec.large)
        content.width(ui::Length::fill()).align_x(ui::Alignment::Center);

    ui::Button button = ui::button(std::move(content))
                            .height(size.height)
                            .padding(ui::Padding(0, size.side_padding))
                            .style(variant.style);
    if (spec.large)
        button.width(ui::Length::fill());
    if (spec.on_press)
        button.on_press(std::move(*spec.on_press));
    return button;
}

} // namespace darv::app
