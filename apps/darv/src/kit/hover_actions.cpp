/*
 * Lays a pill of action buttons over a base element by handing both to the toolkit's hover widget.
 */
#include "kit/hover_actions.h"

#include "kit/styles.h"
#include "kit/text.h"

namespace darv::app {

ui::Element hover_actions(bool rtl, ui::Element base, std::vector<ui::Element> actions) {
    ui::Container pill =
        ui::container(reading_row(rtl, std::move(actions)).spacing(2).align_y(ui::Alignment::Center))
            .padding(2)
            .style(style_tooltip);
    // The placement fills the whole base area so that the pill can be centred vertically and held
    // 6 px from the reading end, which is the left side when rtl is set.
    ui::Container placement = ui::container(std::move(pill))
                                  .width(ui::Length::fill())
                                  .height(ui::Length::fill())
                                  .padding(ui::Padding(0, 6))
                                  .align_x(rtl ? ui::Alignment::Start : ui::Alignment::End)
                                  .align_y(ui::Alignment::Center);
    return ui::hover(std::move(base), std::move(placement));
}

} // namespace darv::app
