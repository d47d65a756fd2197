/*
 * Writes title-page edits into the open script and keeps the page view in step. Both setters end
 * in store, which lays the document out again after each edit and returns a scroll task only when
 * the title page appeared or vanished. Contact text passes through the shared contact area first,
 * so open_title_page_editor must load that area before edits to it arrive.
 */
#include "panels/title_page.h"

#include "app/state.h"
#include "pages/app_pages.h"
#include "pages/geometry.h"
#include "panels/notes_area.h"

#include <darv/core/lang.h>
#include <darv/core/text.h>

namespace darv::app::panels {

namespace {

constexpr std::size_t author_field = 2;
constexpr std::size_t credit_field = 1;

Task scroll_to_top(App& app) {
    app.pages.scroll_y = 0;
    pages::render_visible_pages(app);
    return pages::scroll_pages_task(0.0f);
}

// Stores the value, re-lays the document out and scrolls to the top when the title page came
// or went.
Task store(App& app, std::size_t index, std::string_view value) {
    const core::Script& script = app.editor.script();
    // Taken before the write: script refers to the editor's live script, which the edit below
    // changes.
    const bool had_title_page = !script.title.fields.empty();
    const std::string_view key = title_field_keys[index];
    // Holds only while neither field has a value, so later keystrokes in the author field leave
    // the credit alone, and a credit typed first is kept. A blank author is stored without adding
    // a credit.
    if (index == author_field && !script.title_value("Author") && !script.title_value("Credit")) {
        app.editor.set_title_field(key, value);
        if (!core::trim_white_space(value).empty())
            app.editor.set_title_field(
                title_field_keys[credit_field],
                core::text_direction(value) == core::Direction::Rtl ? "تحریر" : "Written by");
    } else {
        app.editor.set_title_field(key, value);
    }
    pages::relayout_document(app);
    const bool has_title_page = !app.editor.script().title.fields.empty();
    return had_title_page != has_title_page ? scroll_to_top(app) : Task::none();
}

} // namespace

bool title_page_scrolled_away(const App& app) {
    const pages::PageGeometry g = pages::page_geometry(app.pages);
    // With a page top of 20 and a height of 1000, an offset of 900 still counts as in view and 901
    // does not.
    return app.pages.scroll_y > g.page_top(0) + g.page_pixel_height() - 120;
}

Task open_title_page_editor(App& app) {
    Task closing = close_overlays(app);
    std::string contact = app.editor.script().title_value("Contact").value_or(std::string());
    load_area(app, PendingArea::TitleContact, contact);
    app.overlays.title_page_open = true;
    Task focus = Task::focus("title-field-0");
    if (title_page_scrolled_away(app))
        return Task::batch({std::move(closing), scroll_to_top(app), std::move(focus)});
    return Task::batch({std::move(closing), std::move(focus)});
}

Task set_title_field(App& app, std::uint64_t index, std::string_view text) {
    // store indexes the key array unchecked, so this bound must come first.
    if (index >= title_field_keys.size())
        return Task::none();
    return store(app, index, text);
}

Task set_title_contact(App& app, const AreaAction& action) {
    if (!app.overlays.title_page_open)
        return Task::none();
    // When the area reports false, nothing is stored and the layout is left alone.
    if (!apply_area_action(app.side.contact_area, action))
        return Task::none();
    return store(app, contact_field, stored_area_text(app.side.contact_area.text));
}

} // namespace darv::app::panels
