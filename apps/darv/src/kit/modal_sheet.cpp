/*
 * Builds a modal as two full-size layers: a scrim that reports presses through on_close, and a
 * layer holding the sheet at the top centre. Callers can take the height limit from
 * modal_sheet_max_height and pass it in as max_height.
 */
#include "kit/modal_sheet.h"

#include "kit/styles.h"

#include <algorithm>

namespace darv::app {

ui::Element modal_sheet(ui::Element content, float top_offset, float max_height,
                        std::any on_close) {
    ui::Element backdrop = ui::mouse_area(ui::container(ui::space())
                                              .width(ui::Length::fill())
                                              .height(ui::Length::fill())
                                              .style(style_scrim))
                               .on_press(std::move(on_close));
    // The sheet's own background makes it opaque to the pointer, so presses on its empty parts
    // stay with the sheet.
    ui::Element sheet = ui::container(std::move(content))
                            .max_height(std::max(0.0f, max_height))
                            .clip(true)
                            .style(style_sheet);
    // This container fills the area only to position the sheet; it has no style or press handler
    // of its own. A negative top offset counts as 0.
    ui::Element layer = ui::container(std::move(sheet))
                            .width(ui::Length::fill())
                            .height(ui::Length::fill())
                            .padding(ui::Padding(std::max(0.0f, top_offset), 0, 0, 0))
                            .align_x(ui::Alignment::Center)
                            .align_y(ui::Alignment::Start);
    return ui::stack(std::move(backdrop), std::move(layer))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

ui::Element modal_sheet_area(ui::Element content, float top_offset, float max_height,
                             std::any on_close) {
    return modal_sheet(std::move(content), top_offset, max_height, std::move(on_close));
}

// Leaves 80 units of the viewport free until the floor of 240 takes over below a height of 320:
// 600 gives 520, while 300 gives 240, not 220.
float modal_sheet_max_height(float viewport_height) {
    return std::max(viewport_height - 80, 240.0f);
}

} // namespace darv::app
