/*
 * Lays out the floating panel shared by several editors and offers the small lookups for language,
 * text and top position that they use. note_panel turns the caller's spec into one text area and
 * one section around it; the area's gestures go to the caller's edit_message, so the content is
 * only read here.
 */
#include "panels/note_panel.h"

#include "app/state.h"
#include "kit/headers.h"
#include "kit/palette.h"
#include "kit/settings_section.h"
#include "kit/text.h"
#include "kit/ui_text.h"
#include "panels/notes_area.h"
#include "text_input/urdu_typing.h"

namespace darv::app::panels {

bool urdu_interface(const App& app) {
    return app.prefs.ui_language == UiLanguage::Urdu;
}

std::string_view panel_text(const App& app, std::size_t slot) {
    return ui_text(app.prefs.ui_language).get(slot);
}

float panel_top(const App& app) {
    return app.main.focus_mode ? 16.0f : 52.0f;
}

ui::Element note_panel(const App& app, NotePanelSpec spec) {
    const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
    // Needed only to choose the area's direction; missing content counts as empty text.
    const std::string text = spec.content ? spec.content->text : std::string();

    AreaInputSpec area;
    area.id = spec.id;
    area.content = spec.content;
    area.placeholder = spec.placeholder;
    area.on_edit = std::move(spec.edit_message);
    area.height = 160;
    area.padding = ui::Padding(10, 12);
    // The area's direction depends on its text as well as the interface, while the section around
    // it follows the interface alone.
    area.right_to_left = area_reads_rtl(text, urdu);
    area.urdu_keys = urdu_typing(app.prefs);

    SettingsSection section;
    // Rows stack in the order they are added: the area, the footnote, then the caller's extra
    // content.
    section.rows.push_back(area_input(std::move(area)));
    section.rows.push_back(
        ui::container(align_start_end(
                          urdu, bilingual_text_str(spec.footnote, 11).color(palette().text_faint)))
            .width(ui::Length::fill()));
    if (spec.extra)
        section.rows.push_back(std::move(*spec.extra));
    section.title = std::move(spec.title);
    section.icon = std::move(spec.icon);
    section.width = 380;
    section.padding = 18;
    section.spacing = 12;
    section.right_to_left = urdu;
    return edge_padded(urdu, spec.rail_shown, 301, panel_top(app),
                       settings_section(std::move(section)));
}

} // namespace darv::app::panels
