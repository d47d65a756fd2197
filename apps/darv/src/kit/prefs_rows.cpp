/*
 * Builds the preferences rows by nesting: a button row makes its button and passes it on to the
 * label row, which lays out the label, a stretching gap and the control in reading order. Colours
 * come from the palette that is current when a row is built.
 */
#include "kit/prefs_rows.h"

#include "kit/headers.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"

namespace darv::app {

ui::Element prefs_group(bool rtl, std::string_view caption, std::vector<ui::Element> rows) {
    return ui::column(caption_text(rtl, std::string(caption), std::nullopt),
                      ui::column_of(std::move(rows)).spacing(2))
        .spacing(6);
}

ui::Element prefs_label_row(bool rtl, std::string_view label, ui::Element control) {
    std::vector<ui::Element> parts;
    parts.push_back(bilingual_text_str(label, 13).color(palette().text_muted));
    // Takes up the width left over, which pushes the control to the opposite edge from the label.
    parts.push_back(ui::horizontal_space());
    parts.push_back(std::move(control));
    return ui::container(reading_row(rtl, std::move(parts)).spacing(12).align_y(ui::Alignment::Center))
        .width(ui::Length::fill())
        .height(34)
        .align_y(ui::Alignment::Center);
}

ui::Element prefs_button_row(bool rtl, std::string_view label, ButtonSpec button) {
    return prefs_label_row(rtl, label, ui_button(std::move(button)));
}

ui::Element toggle_switch(bool value, std::function<std::any(bool)> on_toggle) {
    return ui::toggler(value).size(18).spacing(8).style(style_toggle).on_toggle(std::move(on_toggle));
}

} // namespace darv::app
