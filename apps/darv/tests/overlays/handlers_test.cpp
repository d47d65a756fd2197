/*
 * Sends overlay messages to an App and checks which panels open, close or stay, and which
 * preferences are stored. The rules differ by message: closing everything clears the panels but
 * leaves find, report, focus mode and the notice alone, while opening one sheet closes only
 * certain others. No window is drawn; the tests read the state right after update returns. The
 * last test calls the web address check directly.
 */
#include "overlays/messages.h"

#include "app/message.h"
#include "app/notices.h"
#include "input/support/app_fixture.h"
#include "pages/page_images.h"

#include <gtest/gtest.h>

namespace darv::app::overlays {
namespace {

using core::BlockKind;
using testing::app_with;
using testing::script_of;

// Two blocks, a heading at 0 and an action at 1, so the block numbers used below point at real
// blocks.
App sample() {
    return app_with(script_of({{BlockKind::SceneHeading, "INT. ROOF - NIGHT"}, {BlockKind::Action, "Zara waits."}}));
}

// Assigns the fields directly, because messages could not leave all of these open together:
// ToggleElementPicker, for one, closes the preferences. A new panel should be added here and to
// the list in the test below.
void open_everything(App& app) {
    Overlays& o = app.overlays;
    o.command_query = "x";
    o.versions_panel = VersionsPanel{};
    o.title_page_open = true;
    app.side.scene_note_target = 0;
    app.side.profile_target = "ZARA";
    app.side.comment_composer.block = 1;
    app.side.comment_area.text = "draft";
    o.alternates_target = 1;
    o.new_episode_sheet_open = true;
    o.tag_picker = 0;
    o.hovered_tag_swatch = 2;
    o.export_panel_open = true;
    o.shortcuts_open = true;
    o.new_script_open = true;
    o.rename = RenameState{"ZARA", "ZAR"};
    o.preferences_open = true;
    o.element_picker_open = true;
}

TEST(OverlayHandlers, CloseOverlaysClosesEveryPanelAndKeepsTheRest) {
    App app = sample();
    open_everything(app);
    // These four are not overlays and must outlast the message.
    app.find.open = true;
    app.main.report_open = true;
    app.main.focus_mode = true;
    app.notice = Notice{"Saved", std::nullopt, std::nullopt, NoticeKind::Success};
    EXPECT_TRUE(app.update(Message::CloseOverlays{}).is_none());
    const Overlays& o = app.overlays;
    // Joined into one condition, so a single panel left open fails it.
    EXPECT_FALSE(o.command_query || o.versions_panel || o.title_page_open || o.alternates_target ||
                 o.new_episode_sheet_open || o.tag_picker || o.export_panel_open || o.shortcuts_open ||
                 o.new_script_open || o.rename || o.preferences_open || o.element_picker_open);
    EXPECT_FALSE(app.side.scene_note_target || app.side.profile_target || app.side.comment_composer.block);
    EXPECT_TRUE(app.side.comment_area.text.empty()) << "the composer's text goes with it";
    // It was set to 2 before, so 6 shows that closing resets the hover too.
    EXPECT_EQ(o.hovered_tag_swatch, 6);
    EXPECT_TRUE(app.find.open && app.main.report_open && app.main.focus_mode && app.notice);
}

TEST(OverlayHandlers, SheetsToggleAndOpeningOneClosesTheOthers) {
    App app = sample();
    app.overlays.new_script_open = true;
    app.update(Message::ShowShortcuts{});
    EXPECT_TRUE(app.overlays.shortcuts_open);
    EXPECT_FALSE(app.overlays.new_script_open);
    // The same message again closes the sheet it opened.
    app.update(Message::ShowShortcuts{});
    EXPECT_FALSE(app.overlays.shortcuts_open);

    app.update(Message::ShowAbout{});
    EXPECT_TRUE(app.overlays.preferences_open);
    EXPECT_EQ(app.overlays.preferences_tab, 2);
    // About and Preferences are tabs of one sheet. ShowPreferences closes it only when tab 1 is
    // already showing; from tab 2 it just switches, which is why it takes two sends to close here.
    app.update(Message::ShowPreferences{});
    EXPECT_TRUE(app.overlays.preferences_open) << "from About to the Preferences tab, still open";
    EXPECT_EQ(app.overlays.preferences_tab, 1);
    app.update(Message::ShowPreferences{});
    EXPECT_FALSE(app.overlays.preferences_open);

    app.overlays.command_query = "";
    app.overlays.shortcuts_open = true;
    // Unlike ShowShortcuts, this leaves another open sheet in place.
    app.update(Message::TogglePreferences{});
    EXPECT_TRUE(app.overlays.preferences_open);
    EXPECT_FALSE(app.overlays.command_query) << "only the command bar gives way";
    EXPECT_TRUE(app.overlays.shortcuts_open);
    app.update(Message::SetPreferencesTab{0});
    EXPECT_EQ(app.overlays.preferences_tab, 0);
    app.update(Message::ToggleElementPicker{});
    EXPECT_TRUE(app.overlays.element_picker_open);
    EXPECT_FALSE(app.overlays.preferences_open);
}

TEST(OverlayHandlers, PreferencesStoreTheirValues) {
    App app = sample();
    app.update(Message::SetDailyGoal{500});
    app.update(Message::SetUrduLayout{UrduLayout::InPage});
    app.update(Message::SetUiLanguage{UiLanguage::Urdu});
    app.update(Message::ToggleUrduKeys{});
    app.update(Message::SetAppearance{Appearance::Sepia});
    app.update(Message::SetNightPage{true});
    EXPECT_EQ(app.prefs.daily_goal, 500u);
    EXPECT_EQ(app.prefs.urdu_layout, UrduLayout::InPage);
    EXPECT_EQ(app.prefs.ui_language, UiLanguage::Urdu);
    EXPECT_TRUE(app.prefs.urdu_keys);
    EXPECT_EQ(app.prefs.appearance, Appearance::Sepia);
    EXPECT_TRUE(app.prefs.night_page);
    // The expected colours are worked out from the two values just stored, so the page must have
    // been refreshed by the messages themselves.
    EXPECT_EQ(app.pages.page_colours, pages::wanted_page_colours(Appearance::Sepia, true, false))
        << "the night page follows at once";
}

TEST(OverlayHandlers, OnlyWebAddressesAreOpenedAsOneArgument) {
    struct Case { std::string_view url; bool opened; };
    // The scheme may be in either case but must be http or https, with something after the
    // slashes. A blank or line break anywhere refuses the whole address, and so does a leading
    // dash, which a program could read as an option.
    const Case cases[] = {
        {"https://darv.app/help", true},   {"HTTP://darv.app", true},
        {"file:///etc/passwd", false},     {"javascript:alert(1)", false},
        {"https://a.b/ x", false},         {"https://a.b/\nrm", false},
        {"https://", false},               {"--help", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_web_address(c.url), c.opened) << c.url;
}

} // namespace
} // namespace darv::app::overlays
