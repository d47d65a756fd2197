/*
 * Builds the rename form from `app.overlays.rename` on each call and keeps nothing itself. Typing
 * sends the whole text out as a message, while Enter and the button both send the rename message,
 * so the field, hint and button are drawn purely from the state passed in.
 */
#include "panels/rename_panel.h"

#include "app/message.h"
#include "app/state.h"
#include "field/text_field.h"
#include "kit/buttons.h"
#include "kit/headers.h"
#include "kit/palette.h"
#include "kit/settings_section.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "kit/ui_message.h"
#include "panels/note_panel.h"
#include "text_input/urdu_typing.h"

#include <darv/core/lang.h>

namespace darv::app::panels {

namespace {

// Indexes into the interface text tables, so the numbers must match the entries there.
enum Slot : std::size_t { rename_button = 55, hint = 63, title_start = 64, title_end = 65 };

} // namespace

// Direction is judged from the text itself, so an Urdu name is spaced even under an English
// interface.
std::string field_placeholder(std::string_view text) {
    if (core::text_direction(text) == core::Direction::Rtl)
        return "\u2009\u2009\u2009" + std::string(text);
    return std::string(text);
}

ui::Element rename_panel(const App& app) {
    // With no rename under way the panel is an empty element, which also guards the dereference
    // below.
    if (!app.overlays.rename)
        return ui::space();
    const bool urdu = urdu_interface(app);
    const RenameState& r = *app.overlays.rename;

    // The old name is the placeholder, so it shows while the new name is still empty.
    TextField field = text_field(field_placeholder(r.old_name), r.new_name);
    field.id(std::string("rename"))
        .size(13.0f)
        .line_height(ui::LineHeight::relative(2.2f))
        .padding(ui::Padding(2, 12))
        .style(style_text_input)
        .alignment(field_alignment_for(r.new_name, urdu))
        .urdu_keys(urdu_typing(app.prefs))
        .on_input([](std::string text) {
            // The field redraws from `new_name`, so the handler of this message has to store the
            // text for typing to appear.
            return std::any(Message(Message::RenameTextChanged{std::move(text)}));
        })
        .on_submit(Message(Message::RenameCharacter{}));

    ButtonSpec button;
    button.label = std::string(panel_text(app, rename_button));
    button.hint = "↩";
    button.variant = ButtonVariant::Primary;
    button.medium = true;
    button.rtl = urdu;
    button.on_press = std::any(Message(Message::RenameCharacter{}));
    std::vector<ui::Element> buttons;
    // The stretching space comes first in reading order and pushes the button to the row's far
    // end.
    buttons.push_back(ui::horizontal_space());
    buttons.push_back(ui::container(ui_button(std::move(button))).id("rename-button"));

    SettingsSection section;
    section.rows.push_back(std::move(field));
    section.rows.push_back(
        ui::container(align_start_end(
                          urdu, bilingual_text_str(panel_text(app, hint), 11).color(palette().text_faint)))
            .width(ui::Length::fill()));
    section.rows.push_back(reading_row(urdu, std::move(buttons)).align_y(ui::Alignment::Center));
    section.title = ui_message(ui_text(app.prefs.ui_language), title_start, {r.old_name});
    section.width = 340;
    section.padding = 18;
    section.spacing = 12;
    section.right_to_left = urdu;
    return edge_padded(urdu, true, 300, panel_top(app), settings_section(std::move(section)));
}

} // namespace darv::app::panels
