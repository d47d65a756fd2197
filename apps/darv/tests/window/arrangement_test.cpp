/*
 * Builds whole windows around one small script in two languages and checks how their parts are
 * arranged and which palette and overlays are in force. Each test takes its app from sample_app()
 * and sets preferences, panes or overlays on it before any window is built. Most then move the app
 * into a harness and take a dump, a tree of laid-out nodes that are found by id and compared by
 * their bounds in pixels. The palette and layer tests need no harness: they call the view or the
 * layer functions on the app directly.
 */
#include "window/arrangement.h"

#include "app/notices.h"
#include "input/support/app_fixture.h"
#include "kit/palette.h"
#include "pages/support/shots.h"
#include "window/layers.h"
#include "window/support/window_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace darv::app::window {
namespace {

using core::BlockKind;
using testing::centre_of;
using testing::window_harness;

// One English and one Urdu scene, so both writing directions are laid out whichever interface
// language a test picks. The title field is pushed on afterwards because script_of is given blocks
// alone.
App sample_app() {
    core::Script script = app::testing::script_of(
        {{BlockKind::SceneHeading, "INT. TEA STALL - DAY"},
         {BlockKind::Action, "Zara pours tea for the old man."},
         {BlockKind::Character, "ZARA"},
         {BlockKind::Dialogue, "One more cup, then the rain."},
         {BlockKind::SceneHeading, "اندرونی۔ چائے خانہ - رات"},
         {BlockKind::Action, "بارش تیز ہو جاتی ہے۔"}});
    script.title.fields.push_back({"title", "Chai", {}});
    return app::testing::app_with(std::move(script));
}

// Light and Dark are each paired with the opposite system setting, so a palette that followed the
// system by mistake would fail the row.
TEST(Arrangement, PaletteFollowsTheAppearanceAndTheSystem) {
    struct Case { Appearance appearance; bool system_light; PaletteIndex expected; };
    const Case cases[] = {
        {Appearance::System, true, PaletteIndex::Light}, {Appearance::System, false, PaletteIndex::Dark},
        {Appearance::Light, false, PaletteIndex::Light}, {Appearance::Dark, true, PaletteIndex::Dark},
        {Appearance::Sepia, true, PaletteIndex::Sepia},
    };
    App app = sample_app();
    for (const Case& c : cases) {
        app.prefs.appearance = c.appearance;
        app.prefs.system_light = c.system_light;
        (void)window_view(app);
        // palette_index() takes no app: it reports what building the view has just chosen, so
        // window_view has to run first, and its result can be dropped.
        EXPECT_EQ(palette_index(), c.expected) << int(c.appearance) << " " << c.system_light;
    }
}

TEST(Arrangement, RailSitsOnTheReadingSideAndFocusModeShowsOnlyThePages) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        App app = sample_app();
        app.prefs.ui_language = language;
        app.main.rail_visible = true;
        auto h = window_harness(std::move(app), {1360, 880});
        const ui::DumpNode root = h->dump();
        const ui::DumpNode* rail = root.find_id("rail");
        const ui::DumpNode* toolbar = root.find_id("toolbar");
        // Both pointers are checked before any bounds are read, since a failed lookup gives null.
        ASSERT_TRUE(rail && toolbar);
        // The rail is 288 wide and one more pixel parts it from the toolbar. In English the
        // toolbar starts at 289; in Urdu the rail covers 1072 to 1360 and the toolbar 0 to 1071.
        EXPECT_NEAR(rail->bounds.width, 288, 0.5f);
        if (language == UiLanguage::English) {
            EXPECT_NEAR(rail->bounds.x, 0, 0.5f);
            EXPECT_NEAR(toolbar->bounds.x, 289, 0.5f);
        } else {
            EXPECT_NEAR(rail->bounds.x + rail->bounds.width, 1360, 0.5f);
            EXPECT_NEAR(toolbar->bounds.x, 0, 0.5f);
            EXPECT_NEAR(toolbar->bounds.width, 1360 - 289, 0.5f);
        }
        EXPECT_NEAR(toolbar->bounds.height, 44, 0.5f);
    }

    // The rail is left switched on and the board chosen, so the checks below prove that focus mode
    // overrides both.
    App focus = sample_app();
    focus.main.rail_visible = true;
    focus.main.focus_mode = true;
    focus.main.main_mode = BoardMode::Board;
    auto h = window_harness(std::move(focus), {1360, 880});
    const ui::DumpNode root = h->dump();
    EXPECT_FALSE(root.find_id("rail"));
    EXPECT_FALSE(root.find_id("toolbar"));
    ASSERT_TRUE(root.find_id("pages"));
    EXPECT_NEAR(root.find_id("pages")->bounds.x, 0, 0.5f);
}

TEST(Arrangement, RailHeaderDragsTheWindowAndItsRowsRunTheirCommands) {
    App app = sample_app();
    app.main.rail_visible = true;
    auto h = window_harness(std::move(app), {1360, 880});
    ui::DumpNode root = h->dump();
    const ui::DumpNode* header = root.find_id("rail-header");
    ASSERT_TRUE(header);
    // 30 px in from the header's left edge at mid-height, a spot meant to be free of controls.
    h->click({header->bounds.x + 30, centre_of(*header).y});
    bool dragged = false;
    for (const Message& m : h->messages())
        dragged = dragged || m.is<Message::DragWindow>();
    EXPECT_TRUE(dragged) << "a press on the free band moves the window";
    // Looked up inside the rail, so the same word elsewhere in the window can't match. The node
    // belongs to the dump taken before the first click, which stays alive in root.
    const ui::DumpNode* search = root.find_id("rail")->find_text("Search");
    ASSERT_TRUE(search);
    h->click(centre_of(*search));
    EXPECT_TRUE(h->state().overlays.command_query) << "the rail's Search opens the command bar";
}

TEST(Layers, OpenOverlaysStackInTheirFixedOrder) {
    App app = sample_app();
    EXPECT_TRUE(open_layer_names(app).empty());
    // An empty query still counts as an open command bar: being set is what matters, not its text.
    // The three overlays are set in a different order from the one expected, so the order of
    // opening can't explain the result.
    app.overlays.command_query = "";
    app.notice = Notice{"Saved", std::nullopt, std::nullopt, NoticeKind::Success};
    app.overlays.export_panel_open = true;
    const auto names = open_layer_names(app);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "export");
    EXPECT_EQ(names[1], "notice");
    EXPECT_EQ(names[2], "command-bar");

    // Every row of the table is in the order the window draws them.
    const std::vector<std::string_view> order = {"preferences", "versions", "title-page", "scene-note",
                                                 "comments", "alternates", "episodes", "profile",
                                                 "export", "rename", "new-script", "notice",
                                                 "shortcuts", "command-bar"};
    // The sizes must agree first, or the loop could index past the end of the layer table.
    ASSERT_EQ(overlay_layers().size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(overlay_layers()[i].name, order[i]);
}

// The whole window in every palette and both interface languages at the full and the smallest
// window size, written to DARV_SHOTS for people to look at.
TEST(Arrangement, WholeWindowPictures) {
    struct Look { Appearance appearance; const char* name; };
    const Look looks[] = {{Appearance::Light, "light"}, {Appearance::Dark, "dark"}, {Appearance::Sepia, "sepia"}};
    struct Size { ui::Size size; const char* name; };
    const Size sizes[] = {{{1360, 880}, "1360x880"}, {{880, 560}, "880x560"}};
    for (const Look& look : looks)
        for (UiLanguage language : {UiLanguage::English, UiLanguage::Urdu})
            for (const Size& size : sizes) {
                App app = sample_app();
                app.prefs.appearance = look.appearance;
                app.prefs.ui_language = language;
                // The rail shows at 1360 wide and is left out at 880, which is why only the pages
                // and the toolbar are checked below.
                app.main.rail_visible = size.size.width > 1000;
                // One past the current count, so the saved revision and the change count differ
                // whatever count the fixture left.
                app.editor.set_saved_revision(app.editor.change_count() + 1);
                app.notice = Notice{language == UiLanguage::Urdu ? "محفوظ ہو گیا" : "Saved Chai.darv",
                                    std::nullopt, std::nullopt, NoticeKind::Success};
                auto h = window_harness(std::move(app), size.size);
                const ui::DumpNode root = h->dump();
                EXPECT_TRUE(root.find_id("pages"));
                EXPECT_TRUE(root.find_id("toolbar"));
                // Every part that varies is in the name, for example "window-light-urdu-880x560",
                // so the twelve pictures don't overwrite each other.
                pages::testing::save_shot(*h, std::string("window-") + look.name + "-" +
                                                  (language == UiLanguage::Urdu ? "urdu" : "english") + "-" +
                                                  size.name);
            }
}

} // namespace
} // namespace darv::app::window
