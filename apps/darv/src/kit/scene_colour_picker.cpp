/*
 * Draws one row of six colour chips followed by a colour name, for both the board and the side
 * panel. It keeps no state: chips report presses and pointer moves as messages, and the caller
 * passes the resulting current and hovered colours back in at the next build.
 */
#include "kit/scene_colour_picker.h"

#include "kit/headers.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_text.h"

#include <algorithm>

namespace darv::app {
namespace {

ui::Element colour_chip(std::uint8_t colour, std::uint8_t current, std::size_t scene,
                        const SceneColourMessages& messages) {
    // The 14-pixel square is centred in a 24-pixel box, leaving 5 on each side; zero padding keeps
    // the button from growing beyond that box.
    ui::Button chip = ui::button(ui::container(colour_square(colour, 14))
                                     .width(24)
                                     .height(24)
                                     .align_x(ui::Alignment::Center)
                                     .align_y(ui::Alignment::Center))
                          .padding(0)
                          .style(style_filter_chip(colour == current))
                          .on_press(messages.set(scene, colour));
    // The hover messages come from an area around the button. Leaving a chip sends
    // no_hovered_colour, which makes the row name the current colour again.
    return ui::mouse_area(std::move(chip))
        .on_enter(messages.hover(colour))
        .on_exit(messages.hover(no_hovered_colour));
}

ui::Element picker_row(bool urdu, std::uint8_t current, std::uint8_t hovered, std::size_t scene,
                       const SceneColourMessages& messages) {
    const Palette& p = palette();
    std::vector<ui::Element> children;
    for (std::uint8_t colour = 0; colour <= 5; ++colour)
        children.push_back(colour_chip(colour, current, scene, messages));
    children.push_back(ui::space(6, 0));
    bool is_hovering = hovered != no_hovered_colour;
    // The hovered colour wins over the current one, and anything above 5 counts as no colour. With
    // current 0 and hovered 2 the name is text 58; with hovered 6 and current 9 it is text 61.
    std::uint8_t shown = std::min<std::uint8_t>(is_hovering ? hovered : current, 5);
    const UiText& text = UiText::of(urdu ? UiLanguage::Urdu : UiLanguage::English);
    // The colour's name stays on one line: "No colour" broken in two would push the row taller.
    children.push_back(bilingual_text_str(text.get(56 + shown), 11)
                           .color(is_hovering ? p.text : p.text_faint)
                           .wrapping(ui::Wrapping::None));
    return reading_row(urdu, std::move(children)).spacing(4).height(32).align_y(ui::Alignment::Center);
}

} // namespace

ui::Element scene_colour_picker(bool urdu, std::uint8_t current, std::uint8_t hovered,
                                std::size_t scene, const SceneColourMessages& messages) {
    return picker_row(urdu, current, hovered, scene, messages);
}

ui::Element scene_colour_picker_panel(bool urdu, std::uint8_t current, std::uint8_t hovered,
                                      std::size_t scene, const SceneColourMessages& messages) {
    return picker_row(urdu, current, hovered, scene, messages);
}

} // namespace darv::app
