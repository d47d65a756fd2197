/*
 * Builds the title-page panel from the current script, and nothing at all but an empty space while
 * the panel is closed. Each field pairs a label with an input whose edits leave as messages
 * carrying the new text or area action; nothing is written to the script here. Contact is the
 * exception among the inputs: it shows the text area held in the app state, while the others show
 * the script's value directly.
 */
#include "panels/title_page_panel.h"

#include "app/message.h"
#include "app/state.h"
#include "field/text_field.h"
#include "kit/headers.h"
#include "kit/palette.h"
#include "kit/settings_section.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "panels/note_panel.h"
#include "panels/notes_area.h"
#include "panels/rename_panel.h"
#include "panels/title_page.h"
#include "text_input/urdu_typing.h"

namespace darv::app::panels {

namespace {

// Labels and placeholders are runs of six texts in the order of title_field_keys, so Contact,
// index 5, takes label 212 and placeholder 218. Reordering the keys without these texts would
// mislabel the inputs.
enum Slot : std::size_t { heading = 203, first_label = 207, first_placeholder = 213 };

ui::Element field_input(const App& app, std::uint64_t index, const std::string& value,
                        const std::string& placeholder) {
    const bool urdu = urdu_interface(app);
    // Here value only settles the reading direction; the text shown comes from contact_area. The
    // element holds a pointer into app, so the app state must outlive it.
    if (index == contact_field) {
        AreaInputSpec area;
        area.id = "title-contact";
        area.content = &app.side.contact_area;
        area.placeholder = placeholder;
        area.on_edit = [](AreaAction a) {
            return std::any(Message(Message::TitleContactEdited{std::move(a)}));
        };
        area.height = 78;
        area.padding = ui::Padding(2, 12);
        area.right_to_left = area_reads_rtl(value, urdu);
        area.urdu_keys = urdu_typing(app.prefs);
        return area_input(std::move(area));
    }
    TextField field = text_field(field_placeholder(placeholder), value);
    field.size(13.0f)
        .line_height(ui::LineHeight::relative(2.2f))
        .padding(ui::Padding(2, 12))
        .style(style_text_input)
        .alignment(field_alignment_for(value, urdu))
        .urdu_keys(urdu_typing(app.prefs))
        .on_input([index](std::string text) {
            return std::any(Message(Message::TitlePageFieldEdited{index, std::move(text)}));
        });
    // Must match the id that open_title_page_editor focuses, or the panel opens without the cursor
    // in its first field.
    if (index == 0)
        field.id(std::string("title-field-0"));
    return field;
}

} // namespace

ui::Element title_page_panel(const App& app) {
    if (!app.overlays.title_page_open)
        return ui::space();
    const bool urdu = urdu_interface(app);
    const core::Script& script = app.editor.script();
    std::vector<ui::Element> fields;
    for (std::uint64_t i = 0; i < title_field_keys.size(); ++i) {
        // A field missing from the script becomes an empty string, so its input still appears and
        // can be filled in.
        const std::string value = script.title_value(title_field_keys[i]).value_or(std::string());
        ui::Element label = ui::container(
                                align_start_end(urdu, styled_text(TextStyle::Small,
                                                                  panel_text(app, first_label + i),
                                                                  palette().text_muted)))
                                .width(ui::Length::fill());
        fields.push_back(ui::column(std::move(label),
                                    field_input(app, i, value,
                                                std::string(panel_text(app, first_placeholder + i))))
                             .spacing(6)
                             .width(ui::Length::fill()));
    }
    SettingsSection section;
    section.rows.push_back(ui::column(std::move(fields)).spacing(12).width(ui::Length::fill()));
    section.title = std::string(panel_text(app, heading));
    section.width = 380;
    section.padding = 18;
    section.spacing = 16;
    section.right_to_left = urdu;
    return edge_padded(urdu, false, 12, panel_top(app), settings_section(std::move(section)));
}

} // namespace darv::app::panels
