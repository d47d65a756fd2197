/*
 * Assembles a card from top to bottom: header, rows, then divider and footer. The section is taken
 * by value and its elements are moved out, so a caller that wants to keep its own section cannot
 * simply pass it along.
 */
#include "kit/settings_section.h"

#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"

namespace darv::app {

ui::Element settings_section(SettingsSection section) {
    const Palette& p = palette();
    std::vector<ui::Element> children;
    // An icon by itself does not bring up a header, so it is dropped when there is neither title
    // nor trailing control.
    if (section.title || section.trailing) {
        std::vector<ui::Element> header;
        if (section.icon)
            header.push_back(ui_icon(*section.icon, 16, p.text_muted));
        if (section.title)
            header.push_back(bilingual_label(*section.title, 15, p.text, true));
        // Added even without a title, so a lone trailing control still sits at the far edge.
        header.push_back(ui::horizontal_space());
        if (section.trailing)
            header.push_back(std::move(*section.trailing));
        children.push_back(reading_row(section.right_to_left, std::move(header))
                               .spacing(8)
                               .align_y(ui::Alignment::Center));
    }
    for (ui::Element& row : section.rows)
        children.push_back(std::move(row));
    if (section.footer) {
        children.push_back(ui_divider_h());
        children.push_back(std::move(*section.footer));
    }
    return ui::container(ui::column_of(std::move(children)).spacing(section.spacing))
        .width(section.width)
        .padding(section.padding)
        .height(section.fill_height ? ui::Length::fill() : ui::Length::shrink())
        .style(style_popover);
}

} // namespace darv::app
