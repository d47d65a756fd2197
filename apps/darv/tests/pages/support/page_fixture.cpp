/*
 * Builds scripts of predictable shape and lays them out into page views, so that tests can work
 * out block numbers and page positions by arithmetic.
 */
#include "pages/support/page_fixture.h"

#include "pages/page_images.h"

#include <darv/layout/fonts.h>

#include <string>

namespace darv::app::pages::testing {

layout::Typesetter& shared_typesetter() {
    // Built at the first call and then shared, so fonts are loaded once and every view is measured
    // with the same settings.
    static layout::Typesetter typesetter(
        layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR)),
        layout::default_font_settings());
    return typesetter;
}

core::Script one_scene_per_page(std::size_t pages) {
    core::Script script;
    for (std::size_t i = 0; i < pages; ++i) {
        core::Block heading;
        heading.kind = core::BlockKind::SceneHeading;
        heading.text = "INT. TEA STALL - DAY " + std::to_string(i + 1);
        // The first scene starts the document's first page anyway, so only later headings ask for
        // a break. Five blocks per scene put heading n at block 5 × n, counted from 0.
        heading.page_break_before = i > 0;
        script.blocks.push_back(heading);
        for (int k = 0; k < 2; ++k) {
            core::Block action;
            action.kind = core::BlockKind::Action;
            action.text = "Steam rises from the kettle while the street wakes up around the stall "
                          "and Zara counts the cups she has left for the morning rush.";
            script.blocks.push_back(action);
        }
        core::Block cue;
        cue.kind = core::BlockKind::Character;
        cue.text = "ZARA";
        script.blocks.push_back(cue);
        core::Block line;
        line.kind = core::BlockKind::Dialogue;
        line.text = "One more tea, and then we open.";
        script.blocks.push_back(line);
    }
    return script;
}

PageViewState view_of(const core::Script& script) {
    PageViewState view;
    view.viewport_width = 1400;
    view.viewport_height = 800;
    view.page_renderer.set_worker_threads(0);
    view.paginated = layout::paginate(shared_typesetter(), script);
    // Must follow pagination, which determines how many pages need a slot.
    resize_slots(view);
    return view;
}

} // namespace darv::app::pages::testing
