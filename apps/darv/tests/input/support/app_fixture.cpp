/*
 * Builds an App with a fixed 1400 by 800 viewport and no page-rendering worker threads, and turns
 * short block lists into scripts for it.
 */
#include "input/support/app_fixture.h"

#include "pages/app_pages.h"

#include <darv/layout/fonts.h>

namespace darv::app::testing {

App app_with(core::Script script) {
    // Static, so the fonts are set up on the first call and reused by every later App.
    static const layout::FontContext fonts =
        layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR));
    App app(layout::Typesetter(fonts, layout::default_font_settings()));
    app.editor = editor::Editor(std::move(script));
    app.pages.viewport_width = 1400;
    app.pages.viewport_height = 800;
    app.pages.page_renderer.set_worker_threads(0);
    app.prefs.prefs_path.reset();
    // Comes after the editor and viewport are set, so the pages reflect this script.
    pages::repaginate(app);
    return app;
}

core::Script script_of(std::initializer_list<std::pair<core::BlockKind, std::string>> blocks) {
    core::Script script;
    for (const auto& [kind, text] : blocks) {
        core::Block b;
        b.kind = kind;
        b.text = text;
        script.blocks.push_back(std::move(b));
    }
    return script;
}

Task send(App& app, Message message) {
    return app.update(std::move(message));
}

} // namespace darv::app::testing
