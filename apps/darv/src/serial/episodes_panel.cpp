/*
 * Builds the floating list of episodes from their digests, with a button beneath it that adds one.
 * The rows sit in a scroll area whose height follows the window, and the finished panel lies over
 * a backdrop whose press sends CloseOverlays. Nothing is kept between calls: language, focus mode
 * and viewport height are read from App, and presses answer through messages.
 */
#include "serial/episodes_panel.h"

#include "app/message.h"
#include "kit/empty_states.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "serial/episode_views.h"

#include <algorithm>

namespace darv::app::serial {

// A 900 px viewport gives the list 700 px; at 360 px and below the 160 px floor applies.
float episodes_list_max_height(float viewport_height) {
    return std::max(viewport_height - 200.0f, 160.0f);
}

ui::Element episodes_panel(const App& app) {
    const bool rtl = app.prefs.ui_language == UiLanguage::Urdu;
    const Palette& p = palette();
    std::vector<ui::Element> rows;
    for (const auto& entry : episode_digests(app))
        rows.push_back(episode_list_item(rtl, entry));
    // The scroll area shrinks to its rows, so a short list makes a short panel, and the container
    // sets the height past which the rows scroll. The add button is built outside it and so stays
    // in view.
    ui::Element list = ui::container(ui::scrollable(ui::column(std::move(rows)).spacing(2))
                                         .id("episodes-list")
                                         .height(ui::Length::shrink())
                                         .style(style_scrollable))
                           .max_height(episodes_list_max_height(app.pages.viewport_height));
    std::vector<ui::Element> label;
    label.push_back(ui_icon(icon_plus(), 14, p.text_muted));
    label.push_back(ui::Element(bilingual_text_str(rtl ? "نئی قسط" : "New episode", 12)
                                    .color(p.text_muted)));
    ui::Element add = ui::button(reading_row(rtl, std::move(label))
                                     .spacing(8)
                                     .align_y(ui::Alignment::Center))
                          .id("new-episode")
                          .width(ui::Length::fill())
                          .padding(ui::Padding(8, 10))
                          .style(style_button_ghost)
                          .on_press(Message(Message::AddEpisode{}));
    ui::Element panel = ui::container(ui::column(std::move(list), ui_divider_h(), std::move(add))
                                          .spacing(6))
                            .id("episodes-panel")
                            .padding(6)
                            .width(ui::Length::fixed(264))
                            .style(style_popover);
    const float top = app.main.focus_mode ? 56.0f : 190.0f;
    // This container fills the window only to place the panel, 12 px from the right edge in Urdu
    // and from the left edge otherwise.
    ui::Element placed = ui::container(std::move(panel))
                             .width(ui::Length::fill())
                             .height(ui::Length::fill())
                             .padding(rtl ? ui::Padding(top, 12, 0, 0) : ui::Padding(top, 0, 0, 12))
                             .align_x(rtl ? ui::Alignment::End : ui::Alignment::Start)
                             .align_y(ui::Alignment::Start);
    // The backdrop comes first in the stack and so lies under the panel.
    return ui::stack(click_backdrop(Message(Message::CloseOverlays{})), std::move(placed))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

} // namespace darv::app::serial
