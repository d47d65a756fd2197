/*
 * Applies each find message to `app.find` and then runs the search function that fits it. Handlers
 * that change the query, scope or options store the new value first, because recompute_matches
 * reads it from the state.
 */
#include "find/messages.h"

#include "app/state.h"
#include "find/find.h"
#include "pages/app_pages.h"

#include <variant>

namespace darv::app::find {

namespace {

Task on(App& app, const SetFindAllEpisodes& m) {
    if (app.find.open) {
        app.find.every_episode = m.all;
        app.find.focused = true;
    }
    // No jump here: a change of scope alters the counts elsewhere, so the writer's place in the
    // script is left alone.
    Task recomputed = recompute_matches(app, false);
    return Task::batch({std::move(recomputed), Task::focus("find-input")});
}

// Coming from the board, the pages come back at their old offset before the bar opens.
Task on(App& app, const ShowFind& m) {
    Task scroll = Task::none();
    if (app.main.main_mode != BoardMode::Pages) {
        // The mode is switched and the pages rendered before the scroll task is made, so there are
        // pages to scroll.
        app.main.main_mode = BoardMode::Pages;
        pages::render_visible_pages(app);
        scroll = pages::scroll_pages_task(app.pages.scroll_y);
    }
    Task opened = open_find_bar(app, m.replace);
    return Task::batch({std::move(scroll), std::move(opened)});
}

Task on(App& app, const FindQueryChanged& m) {
    if (app.find.open) {
        app.find.query = m.query;
        app.find.focused = true;
    }
    return recompute_matches(app, true);
}

Task on(App& app, const SetFindOptions& m) {
    if (app.find.open) {
        app.find.options = m.options;
        app.find.focused = true;
    }
    Task recomputed = recompute_matches(app, true);
    return Task::batch({std::move(recomputed), Task::focus("find-input")});
}

Task on(App& app, const ReplaceTextChanged& m) {
    if (app.find.open) {
        app.find.replacement = m.text;
        app.find.focused = true;
    }
    // Matches do not depend on the replacement text, so no search is needed.
    return Task::none();
}

Task on(App& app, const FindNext& m) { return find_step(app, m.direction); }
Task on(App& app, const ReplaceCurrent&) { return replace_current(app); }
Task on(App& app, const ReplaceAll&) { return replace_all(app); }

Task on(App& app, const CloseFind&) {
    // This drops the query, options and episode cache together; the editor's selection is
    // untouched.
    app.find = FindState{};
    return Task::none();
}

} // namespace

Task handle(App& app, FindMessage message) {
    return std::visit([&app](const auto& m) { return on(app, m); }, message);
}

} // namespace darv::app::find
