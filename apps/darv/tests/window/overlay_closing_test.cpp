// One closing rule for every layer over the pages: whatever opens a sheet or a panel, by a key or
// a command, closes every other sheet, panel, side editor, picker and field first.

#include "documents/messages.h"
#include "input/support/app_fixture.h"
#include "window/support/window_harness.h"

#include <gtest/gtest.h>

#include <functional>

namespace darv::app::window {
namespace {

using core::BlockKind;
using testing::live_window_harness;

// The messages below address these blocks by index: 1 is the action that takes comments, 3 the
// dialogue that has alternates, and the cue at 2 gives the profile and rename layers their ZARA.
App speaking_scene() {
    core::Script script = app::testing::script_of({{BlockKind::SceneHeading, "INT. TEA STALL - DAY"},
                                                   {BlockKind::Action, "Zara pours tea."},
                                                   {BlockKind::Character, "ZARA"},
                                                   {BlockKind::Dialogue, "One more cup."}});
    script.blocks[3].alternates = {{"Another cup.", {}}};
    return app::testing::app_with(std::move(script));
}

// Some layers are optionals that hold a target and others plain flags; either counts as open. The
// new-script sheet and the export panel are left out on purpose of the check, because the openers
// leave those open. A new kind of layer has to be added here as well as to the table in the test,
// or its staying open goes unseen.
bool any_layer_but_the_new_one_open(const App& app) {
    const Overlays& o = app.overlays;
    return app.side.scene_note_target || app.side.profile_target ||
           app.side.comment_composer.block || o.alternates_target || o.tag_picker || o.rename ||
           o.new_episode_sheet_open || o.title_page_open || o.versions_panel ||
           o.command_query || o.preferences_open || o.shortcuts_open;
}

// Each of the four openers runs over each of the eight layers, which makes 32 pairs.
TEST(OverlayClosing, OpeningADocumentSheetClosesEveryOtherLayer) {
    struct Layer {
        std::string_view name;
        Message open;
    };
    const Layer layers[] = {
        {"scene note", Message::EditSceneNote{0}},
        {"profile", Message::EditCharacterProfile{"ZARA"}},
        {"comments", Message::ShowComments{1}},
        {"alternates", Message::ShowAlternates{3}},
        {"tag picker", Message::ToggleTagPicker{0}},
        {"rename field", Message::StartRename{"ZARA"}},
        {"new-episode sheet", Message::ToggleNewEpisodeSheet{}},
        {"title page", Message::EditTitlePage{}},
    };
    struct Opener {
        std::string_view name;
        std::function<void(testing::WindowHarness&)> run;
        std::function<bool(const App&)> opened;
    };
    // The returned function keeps its own copy of the letter, since it runs long after this call.
    // It ends by reporting that no modifier is held, so that Ctrl does not linger into later
    // input.
    const auto ctrl = [](std::string letter) {
        return [letter](testing::WindowHarness& h) {
            h.key(ui::Key::character(letter), ui::Modifiers::with_ctrl());
            h.event(ui::ModifiersChanged{ui::Modifiers{}});
        };
    };
    // An opener whose `opened` returns true regardless is tested only for what it closes; the
    // other two must also show their own sheet or panel.
    const Opener openers[] = {
        {"Ctrl+N, the new-script sheet", ctrl("n"),
         [](const App& a) { return a.overlays.new_script_open; }},
        {"Ctrl+E, the export panel", ctrl("e"),
         [](const App& a) { return a.overlays.export_panel_open; }},
        {"Ctrl+O, the open dialog", ctrl("o"), [](const App&) { return true; }},
        {"a template from the command bar",
         [](testing::WindowHarness& h) {
             h.send(Message::NewFromTemplate{documents::ScriptTemplate::Screenplay});
         },
         [](const App&) { return true; }},
    };
    for (const Opener& opener : openers) {
        for (const Layer& layer : layers) {
            SCOPED_TRACE(std::string(opener.name) + " over the " + std::string(layer.name));
            // A fresh window for each pair keeps a layer left open by one pair from failing the
            // next.
            auto h = live_window_harness(speaking_scene(), {1360, 880});
            h->send(layer.open);
            // Without this check a layer that never opened would pass as one that was closed.
            ASSERT_TRUE(any_layer_but_the_new_one_open(h->state())) << "the layer opened";
            opener.run(*h);
            EXPECT_FALSE(any_layer_but_the_new_one_open(h->state()));
            EXPECT_TRUE(opener.opened(h->state()));
        }
    }
}

// Each way of closing must clear both the panel's flag and the highlights held by the page
// renderer, and a later edit must not bring the highlights back.
TEST(OverlayClosing, ClosingTheExportPanelTakesTheShadingOffThePagesForGood) {
    auto closers = std::vector<std::pair<std::string_view, std::function<void(testing::WindowHarness&)>>>{
        {"Escape",
         [](testing::WindowHarness& h) { h.key(ui::Key::named(ui::NamedKey::Escape)); }},
        {"going to a scene", [](testing::WindowHarness& h) { h.send(Message::GoToScene{0}); }},
        {"the backdrop", [](testing::WindowHarness& h) { h.send(Message::CloseOverlays{}); }},
    };
    for (auto& [name, close] : closers) {
        SCOPED_TRACE(name);
        auto h = live_window_harness(speaking_scene(), {1360, 880});
        h->key(ui::Key::character("e"), ui::Modifiers::with_ctrl());
        h->event(ui::ModifiersChanged{ui::Modifiers{}});
        h->send(Message::SetHighlightCharacter{"ZARA"});
        // The shading has to be there before the close, or finding it empty afterwards would prove
        // nothing.
        ASSERT_FALSE(h->state().pages.page_renderer.highlights().empty());
        close(*h);
        EXPECT_FALSE(h->state().overlays.export_panel_open);
        EXPECT_TRUE(h->state().pages.page_renderer.highlights().empty());
        // The next edit redraws a band of the page: it must come out unshaded.
        h->send(Message::GoToParagraph{1});
        // Typing goes through the live window into the paragraph just chosen, so this is a real
        // edit after the close and not a change made to the script directly.
        h->type("x");
        EXPECT_TRUE(h->state().pages.page_renderer.highlights().empty());
        EXPECT_FALSE(h->state().overlays.export_highlights_shown);
    }
}

} // namespace
} // namespace darv::app::window
