/*
 * Changes the text content that the side editors show and builds the widget that shows it. An edit
 * runs through the text area's own rules and reports whether the text differs afterwards. Loading
 * takes two steps: the chosen area is emptied at once, and the new text waits on the App in one
 * pending slot that the four areas share, tagged with the area it belongs to.
 */
#include "panels/notes_area.h"

#include "app/message.h"
#include "area/area_edit.h"
#include "area/text_area.h"
#include "kit/styles.h"
#include "kit/text.h"
#include "overlays/messages.h"

#include <darv/core/lang.h>
#include <darv/core/text.h>

namespace darv::app::panels {

bool apply_area_action(AreaContent& area, const AreaAction& action) {
    // The edit works in place, so the old text is copied first; replacing a selection with the
    // same text counts as no change.
    const std::string before = area.text;
    area::apply_area_action(area, action);
    return area.text != before;
}

void empty_area(AreaContent& area) {
    area = AreaContent{};
}

void load_area(App& app, PendingArea kind, std::string_view text) {
    AreaContent* area = nullptr;
    switch (kind) {
    case PendingArea::SceneNote: area = &app.side.scene_note_area; break;
    case PendingArea::TitleContact: area = &app.side.contact_area; break;
    case PendingArea::Profile: area = &app.side.profile_area; break;
    case PendingArea::Comment: area = &app.side.comment_area; break;
    }
    empty_area(*area);
    if (text.empty())
        return;
    app.side.pending_text = std::string(text);
    app.side.pending_text_area = kind;
}

// "ab\n\n" is stored as "ab", and a text of line feeds alone as an empty string; inner line feeds
// and trailing spaces stay.
std::string stored_area_text(std::string_view text) {
    while (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    return std::string(text);
}

Task close_overlays(App& app) {
    overlays::close_overlays(app);
    return Task::none();
}

bool area_reads_rtl(std::string_view text, bool urdu_interface) {
    core::Direction d = core::text_direction(text);
    return d == core::Direction::Rtl || (d == core::Direction::Neutral && urdu_interface);
}

ui::Element area_input(AreaInputSpec spec) {
    static const AreaContent empty;
    TextArea area = text_area(spec.content ? *spec.content : empty);
    if (!spec.id.empty())
        area.id(spec.id);
    area.placeholder(std::move(spec.placeholder))
        .height(ui::Length::fixed(spec.height))
        .width(ui::Length::fill())
        .padding(spec.padding)
        .rtl(spec.right_to_left)
        .urdu_keys(spec.urdu_keys);
    if (spec.right_to_left)
        area.font(gulzar()).size(15.0f).line_height(ui::LineHeight::relative(2.4f));
    else
        area.font(inter()).size(13.0f).line_height(ui::LineHeight::relative(2.2f));
    // Attached last, whichever font was chosen above; the callback is moved out of the spec.
    if (spec.on_edit)
        area = area_set_on_edit(std::move(area), std::move(spec.on_edit));
    return area;
}

} // namespace darv::app::panels
