/*
 * Composes small shared widgets from toolkit containers and formats a count as minutes and
 * seconds. The widgets hold no state: each call reads the current palette, and a press is reported
 * through the message the caller passed in. Text fonts follow the direction of the text itself,
 * while the rail row's layout follows the interface direction given as a flag.
 */
#include "kit/empty_states.h"

#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"

#include <darv/core/lang.h>

#include <cinttypes>
#include <cstdio>

namespace darv::app {

ui::Element click_backdrop(std::any on_press) {
    return ui::mouse_area(ui::space(ui::Length::fill(), ui::Length::fill()))
        .on_press(std::move(on_press));
}

ui::Element empty_state_block(const ui::SvgHandle& icon, std::string_view text) {
    const Palette& p = palette();
    ui::Text label = bilingual_text_str(text, 12).color(p.text_faint);
    if (core::text_direction(text) != core::Direction::Rtl)
        label.font(inter());
    // The column centres icon and text on each other; the outer container takes the full width and
    // centres that column in the space available.
    return ui::container(ui::column(ui_icon(icon, 20, p.text_faint), std::move(label))
                             .spacing(8)
                             .align_x(ui::Alignment::Center))
        .width(ui::Length::fill())
        .align_x(ui::Alignment::Center)
        .padding(ui::Padding(16, 8));
}

ui::Element row_icon_title(bool rtl, const ui::SvgHandle& icon, std::string_view title,
                           std::string_view hint, std::any on_press) {
    const Palette& p = palette();
    std::vector<ui::Element> parts;
    parts.push_back(ui_icon(icon, 15, p.text_muted));
    parts.push_back(nudge_text(title, bilingual_text_str(title, 13)));
    // The container fills the button so that the short row can be held at the reading start: left
    // normally, right when rtl is set.
    ui::Container content =
        ui::container(reading_row(rtl, std::move(parts)).spacing(10).align_y(ui::Alignment::Center))
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .align_x(rtl ? ui::Alignment::End : ui::Alignment::Start)
            .align_y(ui::Alignment::Center);
    ui::Button row = ui::button(std::move(content))
                         .width(ui::Length::fill())
                         .height(30)
                         .padding(ui::Padding(0, 10))
                         .style(style_list_row(false))
                         .on_press(std::move(on_press));
    // The hint is a layer of its own over the button, aligned opposite to the title. Its height
    // and side padding repeat the button's, which keeps both texts on one line and equally far
    // from the edges; change them together.
    ui::Container hint_box = ui::container(bilingual_text_str(hint, 11).color(p.text_faint))
                                 .width(ui::Length::fill())
                                 .height(30)
                                 .padding(ui::Padding(0, 10))
                                 .align_x(rtl ? ui::Alignment::Start : ui::Alignment::End)
                                 .align_y(ui::Alignment::Center);
    return ui::stack(std::move(row), std::move(hint_box)).width(ui::Length::fill());
}

std::string mm_ss_label(bool urdu_digits, std::int64_t count) {
    std::int64_t q = count / 60;
    std::int64_t r = count % 60;
    char buffer[48];
    // Minutes are not carried into hours: 90 gives 1:30 and 3600 gives 60:00. The buffer has ample
    // room for any 64-bit count.
    std::snprintf(buffer, sizeof buffer, "%" PRId64 ":%02" PRId64, q, r);
    // Digits are localized last, because snprintf pads with ASCII zeros.
    return core::localized_digits(urdu_digits, buffer);
}

} // namespace darv::app
