/*
 * Fills a NotePanelSpec from the App for the scene heading whose note is open and hands it to
 * note_panel, which builds the element; edits come back as SceneNoteEdited messages.
 */
#include "panels/scene_note_panel.h"

#include "app/message.h"
#include "app/state.h"
#include "kit/icons.h"
#include "panels/note_panel.h"

namespace darv::app::panels {

namespace {

enum Slot : std::size_t { placeholder = 191, footnote = 192 };

} // namespace

ui::Element scene_note_panel(const App& app) {
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    // A target can outlast its block, so the bound is tested before the index is used below: 12
    // blocks allow 0 to 11.
    if (!app.side.scene_note_target || *app.side.scene_note_target >= blocks.size())
        return ui::space();
    NotePanelSpec spec;
    spec.title = blocks[*app.side.scene_note_target].text;
    spec.icon = icon_note();
    spec.content = &app.side.scene_note_area;
    spec.id = "scene-note";
    spec.placeholder = std::string(panel_text(app, placeholder));
    spec.edit_message = [](AreaAction a) {
        return std::any(Message(Message::SceneNoteEdited{std::move(a)}));
    };
    spec.footnote = std::string(panel_text(app, footnote));
    spec.rail_shown = false;
    return note_panel(app, std::move(spec));
}

} // namespace darv::app::panels
