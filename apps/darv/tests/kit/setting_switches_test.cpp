// The switch of each setting: what it shows and the message its flip sends, through the App.

#include "kit/setting_switches.h"

#include "input/support/app_fixture.h"
#include "overlays/support/sheet_harness.h"

#include <gtest/gtest.h>

namespace darv::app {
namespace {

using core::BlockKind;

// Wraps a switch in a container with an id, which is how click_id finds it. The ids must match
// those in the test cases exactly.
ui::Element labelled(std::string id, ui::Element control) {
    return ui::container(std::move(control)).id(std::move(id));
}

// Builds all the switches from the state of the App it is given. Nothing is remembered between
// calls, so a switch shows a new value only once the App holds it. The two lock switches take the
// whole script, because their state is worked out from what the script contains and is not kept in
// a setting.
ui::Element every_switch(const App& app) {
    const core::Script& script = app.editor.script();
    std::vector<ui::Element> rows;
    rows.push_back(labelled("check-updates", toggle_switch_check_updates(app.prefs.check_updates)));
    rows.push_back(labelled("night-page", toggle_switch_night_page(app.prefs.night_page)));
    rows.push_back(labelled("typewriter", toggle_switch_typewriter(app.main.typewriter)));
    rows.push_back(labelled("urdu-keys", toggle_switch_urdu_keys(app.prefs.urdu_keys)));
    rows.push_back(
        labelled("scene-numbers", toggle_switch_scene_numbers(script.settings.scene_numbers)));
    rows.push_back(
        labelled("mark-revisions", toggle_switch_mark_revisions(script.settings.mark_revisions)));
    rows.push_back(labelled("numbers-locked", toggle_switch_scene_numbers_locked(script)));
    rows.push_back(labelled("pages-locked", toggle_switch_pages_locked(script)));
    rows.push_back(labelled("every-episode", toggle_switch_every_episode(app.find.every_episode)));
    rows.push_back(labelled("show-resolved",
                            toggle_switch_show_resolved(app.side.comment_composer.show_resolved)));
    return ui::column_of(std::move(rows)).spacing(12).padding(20);
}

// Scene numbers and update checks start switched on here. That is why their first flip is expected
// to send false, while the other switches that carry a value send true.
App switches_app() {
    // Long enough for a second page, which page locks need.
    core::Script script = testing::script_of({{BlockKind::SceneHeading, "INT. DHABA - NIGHT"}});
    for (int i = 0; i < 80; ++i) {
        core::Block line;
        line.kind = BlockKind::Action;
        line.text = "Chai steams in the glass, line " + std::to_string(i) + ".";
        script.blocks.push_back(std::move(line));
    }
    script.settings.scene_numbers = true;
    App app = testing::app_with(std::move(script));
    app.prefs.check_updates = true;
    return app;
}

TEST(SettingSwitches, EachFlipSendsItsSettingsMessageWithTheNewValue) {
    auto h = testing::show_sheet(switches_app(), every_switch, {400, 600});
    h->render();
    struct Case {
        std::string_view id;
        Message sent;
    };
    // An expected value is the opposite of what the App starts with. All the cases share one App,
    // but each clicks a different switch, so a flip made earlier does not change what a later case
    // expects.
    const Case cases[] = {
        {"check-updates", Message::SetCheckUpdates{false}},
        {"night-page", Message::SetNightPage{true}},
        // These two handlers flip the preference themselves.
        {"typewriter", Message::ToggleTypewriter{}},
        {"urdu-keys", Message::ToggleUrduKeys{}},
        {"mark-revisions", Message::MarkChanges{true}},
        {"every-episode", Message::SetFindEveryEpisode{true}},
        {"show-resolved", Message::ShowResolvedComments{true}},
        {"scene-numbers", Message::SetSceneNumbers{false}},
    };
    // The whole list is compared, so a click that sends a second message fails too.
    for (const Case& c : cases)
        EXPECT_EQ(testing::click_id(*h, c.id), std::vector<Message>{c.sent}) << c.id;
}

// Follows the full circle for both locks: the click sends a message, the App handles it, the
// script changes, and the switch is drawn again from the script. The second click on the same
// switch proves the last step, since it asks for the opposite only if the switch has seen the new
// state.
TEST(SettingSwitches, SwitchesOfScriptFactsShowTheFactAfterTheirMessage) {
    auto h = testing::show_sheet(switches_app(), every_switch, {400, 600});
    h->render();
    // Nothing locked: each switch asks to lock, the handler locks, and the switch then asks to
    // unlock, whatever the user clicked.
    EXPECT_EQ(testing::click_id(*h, "pages-locked"),
              std::vector<Message>{Message::SetPagesLocked{true}});
    // The script itself is asked, so the message must have been handled and not merely recorded.
    EXPECT_TRUE(h->state().editor.script().has_page_locks());
    EXPECT_EQ(testing::click_id(*h, "pages-locked"),
              std::vector<Message>{Message::SetPagesLocked{false}});
    EXPECT_FALSE(h->state().editor.script().has_page_locks());

    // The pages are unlocked again by now, so the scene number lock is tried without a page lock
    // beside it.
    EXPECT_EQ(testing::click_id(*h, "numbers-locked"),
              std::vector<Message>{Message::SetSceneNumbersLocked{true}});
    EXPECT_TRUE(h->state().editor.script().has_locked_scene_numbers());
    EXPECT_EQ(testing::click_id(*h, "numbers-locked"),
              std::vector<Message>{Message::SetSceneNumbersLocked{false}});
}

} // namespace
} // namespace darv::app
