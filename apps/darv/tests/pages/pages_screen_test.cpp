/*
 * Runs the App's pages screen in a harness, sends it keys and clicks, and checks the script, the
 * selection and the page image that result. Input passes through the same listener, update and
 * view functions that screen_program wires together, so these tests cover the path from key to
 * pixels. Each test prepares its App first, with script, preferences and caret, because the
 * program takes it over at boot; from then on the live App is read through h.state().
 */
#include "pages/app_pages.h"

#include "app/message.h"
#include "program/subscription.h"
#include "input/support/app_fixture.h"
#include "kit/palette.h"
#include "pages/geometry.h"
#include "pages/support/shots.h"

#include <darv/render/page_renderer.h>
#include <darv/ui/harness.h>

#include <gtest/gtest.h>

#include <memory>

namespace darv::app::pages {
namespace {

using core::BlockKind;

// The App shown as the pages screen, with the window-wide key listener, as the window runs it.
ui::Program<App, Message> screen_program(std::shared_ptr<App> prepared) {
    ui::Program<App, Message> p;
    // Moves the App out of the shared pointer, so prepared holds only a moved-from App once boot
    // has run.
    p.boot = [prepared] { return std::pair{std::move(*prepared), Task::none()}; };
    p.update = [](App& a, Message m) {
        // Scroll reports go straight to on_pages_scrolled; other messages go to the App's own
        // update. The message is moved only after this check, as scrolled points into it.
        if (const auto* scrolled = m.get_if<Message::PagesScrolled>())
            return on_pages_scrolled(a, scrolled->viewport);
        return a.update(std::move(m));
    };
    p.view = [](const App& a) { return pages_screen(a); };
    p.subscription = [](const App&) {
        return ui::Subscription<Message>::events(&app_event_listener);
    };
    p.theme = [](const App&) { return app_theme(); };
    return p;
}

ui::HarnessOptions options() {
    ui::HarnessOptions o;
    o.fonts_dir = DARV_FONTS_DIR;
    return o;
}

TEST(PagesScreen, TypedKeysAndClicksEditThePagesShown) {
    set_palette_index(PaletteIndex::Light);
    core::Script script = app::testing::script_of({{BlockKind::SceneHeading, "INT. TEA STALL - DAY"},
                                              {BlockKind::Action, "Zara pours tea."}});
    auto prepared = std::make_shared<App>(app::testing::app_with(script));
    // Offset 15 is the end of "Zara pours tea.", so the typed text is appended.
    prepared->editor.set_caret(1, 15, editor::SelectMode::Move);
    ui::Harness<App, Message> h({1100, 700}, screen_program(prepared), options());
    h.render();
    h.type(" Steam rises.");
    EXPECT_EQ(h.state().editor.script().blocks[1].text, "Zara pours tea. Steam rises.");

    // A double click on the page's first word selects it.
    ui::DumpNode root = h.dump();
    const ui::DumpNode* pages = root.find_id("pages");
    ASSERT_TRUE(pages);
    const ui::DumpNode* overlay = pages->find_kind("canvas");
    ASSERT_TRUE(overlay);
    // The caret before the heading's first letter, in points on the page.
    layout::CaretRect heading = layout::caret_rect(h.state().pages.paginated, 0, 0);
    float s = 96.0f / 72.0f;
    // Ten points right of the line's start and halfway down it falls inside "INT". The result is
    // scaled to pixels at zoom 1 and moved by the canvas's place in the window.
    ui::Point at{overlay->bounds.x + (heading.x + 10) * s,
                 overlay->bounds.y + (heading.top + heading.bottom) / 2 * s};
    h.click(at);
    // The same spot again, so the two presses form a double click.
    h.click(at);
    EXPECT_EQ(h.state().editor.selection().start(), (editor::TextPos{0, 0}));
    // The end is 3, so the word stops before the full stop of "INT.".
    EXPECT_EQ(h.state().editor.selection().end(), (editor::TextPos{0, 3}));
    testing::save_shot(h, "pages-screen-typed");
}

TEST(PagesScreen, UrduScriptsTypeThroughThePhoneticKeyboard) {
    core::Script script = app::testing::script_of({{BlockKind::SceneHeading, "اندرونی۔ چائے خانہ - دن"},
                                              {BlockKind::Action, "زارا چائے ڈالتی ہے۔"}});
    script.settings.language = core::Language::Urdu;
    auto prepared = std::make_shared<App>(app::testing::app_with(script));
    prepared->prefs.urdu_keys = true;
    prepared->editor.set_caret(1, 0, editor::SelectMode::Move);
    ui::Harness<App, Message> h({1100, 700}, screen_program(prepared), options());
    h.type("salam ");
    std::string typed = h.state().editor.script().blocks[1].text;
    EXPECT_EQ(typed.find("salam"), std::string::npos) << "Latin letters arrive as Urdu";
    // Sizes are in bytes. Without this check the test would also pass if the keys were simply
    // swallowed.
    EXPECT_GT(typed.size(), std::string("زارا چائے ڈالتی ہے۔").size());
    testing::save_shot(h, "pages-screen-urdu");
}

// Keys typed faster than frames are drawn are each handled, and the view built again, before the
// next frame: the page's image is still changed in place (a copy of the whole page per key made
// a busy machine slower the more it fell behind), and the frame then shows the page drawn afresh.
TEST(PagesScreen, KeysHandledBeforeTheNextFrameChangeThePageInPlace) {
    set_palette_index(PaletteIndex::Light);
    for (const bool urdu : {false, true}) {
        SCOPED_TRACE(urdu ? "Urdu" : "English");
        core::Script script =
            urdu ? app::testing::script_of({{BlockKind::SceneHeading, "اندرونی۔ چائے خانہ - دن"},
                                            {BlockKind::Action, "زارا چائے ڈالتی ہے۔"}})
                 : app::testing::script_of({{BlockKind::SceneHeading, "INT. TEA STALL - DAY"},
                                            {BlockKind::Action, "Zara pours tea."}});
        if (urdu)
            script.settings.language = core::Language::Urdu;
        auto prepared = std::make_shared<App>(app::testing::app_with(script));
        prepared->editor.set_caret(1, script.blocks[1].text.size(), editor::SelectMode::Move);
        ui::Harness<App, Message> h({1100, 700}, screen_program(prepared), options());
        // Draws a first frame, so that the page has an image for the keys to change.
        h.render();
        ASSERT_TRUE(h.state().pages.slots.at(0).raster);
        // A plain pointer on purpose: a shared_ptr held here would be another owner of the image,
        // and an image still held elsewhere is replaced by a new one instead of being changed in
        // place.
        const core::PageRaster* shown = h.state().pages.slots[0].raster.get();
        // Copied now, because the object behind shown is itself updated and would later give the
        // new version.
        const std::uint64_t version = shown->version;

        // No render between the keys, so they are all handled before the next frame.
        h.type(urdu ? "بب" : " It steams.");
        const PageViewState& view = h.state().pages;
        EXPECT_EQ(view.slots[0].raster.get(), shown) << "changed in place, not copied";
        EXPECT_GT(view.slots[0].raster->version, version);
        // Draws the whole page from the current layout to compare byte for byte; a band left stale
        // by the in-place changes would differ.
        const render::BandImage fresh = render::render_page(
            view.page_renderer, view.paginated, 0, page_geometry(view).render_scale);
        EXPECT_TRUE(view.slots[0].raster->rgba == fresh.rgba);

        // The frame uploads what the keys changed.
        h.render();
        // Equal versions mean the texture has caught up with the image after several keys and a
        // single frame.
        EXPECT_EQ(h.page_pipeline().textures().at(0).version, view.slots[0].raster->version);
    }
}

} // namespace
} // namespace darv::app::pages
