/*
 * Builds the small buttons from the shared palette and the kit's button styles. Each function
 * fixes its own measurements, attaches the message unconditionally and leaves hover and press
 * looks to the style function.
 */
#include "kit/chips.h"

#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/tooltips.h"

namespace darv::app {

ui::Element chip_button(std::string label, bool selected, std::any on_press) {
    const Palette& p = palette();
    // Selection changes the text colour, the label's last argument and the chip style together.
    ui::Element text = nudge_element(label, bilingual_label(label, 12, selected ? p.text
                                                                                : p.text_muted,
                                                            selected));
    // The 96 px limit sits on the inner container, so with 12 px of padding at each side the whole
    // chip is at most 120 px wide.
    return ui::button(ui::container(std::move(text))
                          .height(26)
                          .max_width(96)
                          .clip(true)
                          .align_y(ui::Alignment::Center))
        .padding(ui::Padding(0, 12))
        .style(style_chip(selected))
        .on_press(std::move(on_press));
}

ui::Element icon_button(bool rtl, const ui::SvgHandle& icon, std::string_view tooltip,
                        bool danger, std::any on_press,
                        std::optional<std::string_view> shortcut) {
    // The danger flag changes only the button style; the icon is given the muted colour either
    // way.
    ui::Button button = ui::button(ui_icon(icon, 15, palette().text_muted))
                            .padding(5)
                            .style(danger ? ui::ButtonStyleFn(style_button_danger_ghost)
                                          : ui::ButtonStyleFn(style_button_ghost))
                            .on_press(std::move(on_press));
    return with_tooltip(rtl, std::move(button), tooltip, shortcut, TooltipPosition::Bottom);
}

ui::Button icon_only_button(const ui::SvgHandle& icon, std::uint8_t size, std::any on_press) {
    // Icon and padding together give squares of 32, 28 and 25 px. Any size above 2 is treated as
    // 2.
    float padding = size == 0 ? 7 : size == 1 ? 6 : 5;
    float icon_size = size == 0 ? 18 : size == 1 ? 16 : 15;
    return ui::button(ui_icon(icon, icon_size, palette().text_muted))
        .padding(padding)
        .style(style_button_ghost)
        .on_press(std::move(on_press));
}

} // namespace darv::app
