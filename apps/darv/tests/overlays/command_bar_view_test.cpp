#include "overlays/command_bar_view.h"

#include "app/message.h"
#include "input/support/app_fixture.h"
#include "kit/icons.h"
#include "pages/support/shots.h"
#include "window/support/window_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace darv::app::overlays {
namespace {

using core::BlockKind;
using window::testing::centre_of;
using window::testing::window_harness;

App app_with_scenes(std::size_t n) {
    core::Script script = testing::script_of({{BlockKind::Action, "Opening."}});
    for (std::size_t i = 0; i < n; ++i) {
        script.blocks.push_back(core::make_block(BlockKind::SceneHeading, "int. room " + std::to_string(i) + " - day"));
        script.blocks.push_back(core::make_block(BlockKind::Action, "Zara waits."));
    }
    App app = testing::app_with(std::move(script));
    app.main.rail_visible = false;
    app.prefs.appearance = Appearance::Light;
    return app;
}

TEST(CommandBarMatch, GreedySubsequenceOverLowerCasedCharacters) {
    struct Case { std::string_view title, query; std::optional<std::vector<std::size_t>> at; };
    const Case cases[] = {
        {"Save", "sv", std::vector<std::size_t>{0, 2}},
        {"Save version", "ee", std::vector<std::size_t>{3, 6}},
        {"save", "SAVE", std::vector<std::size_t>{0, 1, 2, 3}},
        {"Export PDF", " e p ", std::vector<std::size_t>{0, 2}},
        {"Save", "sx", std::nullopt},
        {"Save", "   ", std::nullopt},
        {"Éclair", "é", std::vector<std::size_t>{0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match_positions(c.title, c.query), c.at) << c.title << " / " << c.query;
}

TEST(CommandBarView, OpensAsA640PixelSheet96FromTheTopWithItsFieldFocused) {
    auto h = window_harness(app_with_scenes(3), {1360, 880});
    h->send(Message::ToggleCommandBar{});
    h->render();
    const ui::DumpNode root = h->dump();
    const ui::DumpNode* bar = root.find_id("command-bar");
    ASSERT_TRUE(bar);
    EXPECT_NEAR(bar->bounds.width, 640, 0.5f);
    EXPECT_NEAR(bar->bounds.y, 96, 1.0f);
    EXPECT_NEAR(centre_of(*bar).x, 680, 1.0f);
    ASSERT_TRUE(root.find_id("command-input"));
    EXPECT_TRUE(root.find_text("Actions"));
    EXPECT_TRUE(root.find_text("Ctrl S")) << "shortcuts read Ctrl and the key";
    pages::testing::save_shot(*h, "command-bar-open");

    // Typing reaches the query through the focused field.
    h->type("save");
    EXPECT_EQ(h->state().overlays.command_query, "save");
    h->render();
    const ui::DumpNode typed = h->dump();
    EXPECT_FALSE(typed.find_text("Actions")) << "captions only for an empty query";
    ASSERT_TRUE(typed.find_id("command-row-0"));
    pages::testing::save_shot(*h, "command-bar-save");

    // A click on a row runs it; a click outside closes the bar.
    h->click(centre_of(*typed.find_id("command-row-0")));
    EXPECT_FALSE(h->state().overlays.command_query);
    h->send(Message::ToggleCommandBar{});
    h->render();
    h->click({60, 800});
    EXPECT_FALSE(h->state().overlays.command_query) << "the backdrop closes the bar";
}

TEST(CommandBarView, ShowsAtMostSixtyRowsAndKeepsTheSelectedRowInView) {
    auto h = window_harness(app_with_scenes(100), {1360, 880});
    h->send(Message::ToggleCommandBar{});
    h->render();
    ui::DumpNode root = h->dump();
    EXPECT_TRUE(root.find_id("command-row-59"));
    EXPECT_FALSE(root.find_id("command-row-60"));
    const ui::DumpNode* list = root.find_id("command-results");
    ASSERT_TRUE(list);
    const auto results = filter_commands(h->state(), "");
    for (std::int32_t delta : {-1, -20, 7}) {
        const Task t = h->state().update(Message::MoveCommandSelection{delta});
        const auto selected = std::uint64_t(h->state().overlays.command_selected);
        const ui::DumpNode* row = root.find_id("command-row-" + std::to_string(selected));
        ASSERT_TRUE(row) << selected;
        // The handler's idea of where the row lies is where the list lays it out.
        const float bottom = row->bounds.y + row->bounds.height - list->bounds.y;
        EXPECT_NEAR(command_row_bottom(results, "", selected), bottom, 1.0f) << selected;
        ASSERT_EQ(t.widget_operations().size(), 1u);
        const auto offset = t.widget_operations()[0];
        const float y = std::max(0.0f, bottom - command_list_height);
        EXPECT_EQ(offset, ui::WidgetOperation::scroll_to("command-results", {std::nullopt, y}));
        // The scrolled list shows the whole row.
        EXPECT_LE(y, row->bounds.y - list->bounds.y);
        EXPECT_LE(command_list_height, list->bounds.height) << "the list shows at least the assumed height";
    }
    h->render();
    pages::testing::save_shot(*h, "command-bar-scrolled");
}

TEST(CommandBarView, NoMatchShowsOneTextAndUrduMirrorsTheInputRow) {
    App app = app_with_scenes(2);
    app.overlays.command_query = "qqqzzzxx";
    auto h = window_harness(std::move(app), {1360, 880});
    ui::DumpNode root = h->dump();
    EXPECT_TRUE(root.find_text("Nothing matches. Try a scene heading or “export”."));
    EXPECT_FALSE(root.find_id("command-row-0"));

    App urdu = app_with_scenes(2);
    urdu.prefs.ui_language = UiLanguage::Urdu;
    urdu.overlays.command_query = "";
    auto u = window_harness(std::move(urdu), {1360, 880});
    root = u->dump();
    const ui::DumpNode* field = root.find_id("command-input");
    const ui::DumpNode* esc = root.find_text("esc");
    ASSERT_TRUE(field && esc);
    EXPECT_LT(esc->bounds.x, field->bounds.x) << "keycap, field, icon from the left";
    pages::testing::save_shot(*u, "command-bar-urdu");
}

TEST(CommandBarView, IconsFollowTheirArguments) {
    EXPECT_EQ(&command_icon({CommandKind::ToggleEmphasis, EmphasisArgument{false, true, false}}), &icon_italic());
    EXPECT_EQ(&command_icon({CommandKind::ToggleEmphasis, EmphasisArgument{false, false, true}}), &icon_underline());
    EXPECT_EQ(&command_icon({CommandKind::ToggleEmphasis, EmphasisArgument{true, false, false}}), &icon_bold());
    EXPECT_EQ(&command_icon({CommandKind::Appearance, ByteArgument{1}}), &icon_sun());
    EXPECT_EQ(&command_icon({CommandKind::Appearance, ByteArgument{3}}), &icon_moon());
    EXPECT_EQ(&command_icon({CommandKind::MoveScene, ByteArgument{1}}), &icon_chevron_down());
    EXPECT_EQ(&command_icon({CommandKind::MoveScene, ByteArgument{0}}), &icon_chevron_up());
}

} // namespace
} // namespace darv::app::overlays
