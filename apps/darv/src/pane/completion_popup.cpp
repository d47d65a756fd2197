/*
 * Draws the completion list as a full-size transparent layer whose padding pushes the list to its
 * place. `completion_layer` waits for the size of the area, `completion_popup` asks
 * `completion_placement` where the list goes, and `completion_rows` turns each suggestion into a
 * button. A press only sends a message with the row's index; nothing is changed here.
 */
#include "pane/completion_popup.h"

#include "app/message.h"
#include "kit/palette.h"
#include "kit/styles.h"
#include "kit/text.h"

namespace darv::app::pane {

std::vector<ui::Element> completion_rows(const editing::CompletionEnvironment& env) {
    const Palette& p = palette();
    std::vector<ui::Element> rows;
    for (std::size_t i = 0; i < env.suggestions.size(); ++i) {
        // A highlighted index past the end simply leaves every row unlit.
        const bool lit = i == env.highlighted;
        const std::string& suggestion = env.suggestions[i];
        ui::Element label = ui::container(bilingual_text(suggestion, 13)
                                              .color(lit ? p.text : p.text_muted))
                                .width(ui::Length::fill())
                                .clip(true)
                                .align_x(env.rtl ? ui::Alignment::End : ui::Alignment::Start);
        // Unlit rows get an empty element, so each row has the same two children whichever is
        // highlighted.
        ui::Element trailing = lit ? keycap("\u21E5") : ui::Element(ui::space());
        ui::Row row = reading_row(env.rtl, [&] {
            // Filled by moves because an initializer list would copy the elements.
            std::vector<ui::Element> kids;
            kids.push_back(std::move(label));
            kids.push_back(std::move(trailing));
            return kids;
        }());
        row.spacing(10).align_y(ui::Alignment::Center);
        // The id and the message both carry the index, not the text, so the index must still refer
        // to the same suggestions when the message is handled.
        rows.push_back(ui::button(ui::container(std::move(row)).height(ui::Length::fill())
                                      .align_y(ui::Alignment::Center))
                           .id("completion-" + std::to_string(i))
                           .width(ui::Length::fill())
                           .height(34)
                           .padding(ui::Padding(0, 10))
                           .style(style_list_row(lit))
                           .on_press(Message(Message::AcceptCompletion{i})));
    }
    return rows;
}

ui::Element completion_popup(const editing::CompletionEnvironment& env, float available_width,
                             float available_height) {
    // The height matters as well as the width; a caller that omits it places the list as if there
    // were no lower limit.
    const editing::CompletionPlacement at =
        editing::completion_placement(env, available_width, available_height);
    ui::Element list = ui::container(ui::column(completion_rows(env)).spacing(1))
                           .id(completion_list_id)
                           .width(env.list_width)
                           .padding(5)
                           .style(style_popover);
    // The popover's background keeps presses inside it from reaching the pages beneath.
    return ui::container(std::move(list))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .padding(ui::Padding(at.top, 0, 0, at.left));
}

// The environment is taken by value and moved into the closure, which runs after this call has
// returned and may run again at another size.
ui::Element completion_layer(editing::CompletionEnvironment env) {
    return ui::responsive(
        [env = std::move(env)](ui::Size size) { return completion_popup(env, size.width, size.height); });
}

} // namespace darv::app::pane
