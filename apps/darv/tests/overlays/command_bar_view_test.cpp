/*
 * Draws the command bar in a full window and checks its place, its rows, its scrolling and its
 * reaction to typing and clicks. The tests send messages or input to a window harness, then read a
 * dump of the widget tree. A dump is a snapshot, so a new one is taken after each change that
 * should show. Row ids carry the position in the ranked list, which ties a drawn row to the
 * selected index in the state.
 */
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

// Hides the rail and fixes the light appearance, so that neither can vary between the measured
// layouts and saved pictures.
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
    // Positions are indexes into the title. For "ee" in "Save version" the first e is at 3 and the
    // next one after it at 6; blanks in a query are skipped, as in " e p ". A query of blanks
    // alone gives no positions, although the scorer counts an empty query as a match.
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
    // Half of the 1360 pixel window: a sheet 640 wide runs from 360 to 1000.
    EXPECT_NEAR(centre_of(*bar).x, 680, 1.0f);
    ASSERT_TRUE(root.find_id("command-input"));
    EXPECT_TRUE(root.find_text("Actions"));
    EXPECT_TRUE(root.find_text("Ctrl S")) << "shortcuts read Ctrl and the key";
    pages::testing::save_shot(*h, "command-bar-open");

    // Typing reaches the query through the focused field.
    h->type("save");
    // The bar was given no click first, so this also proves that opening it put the focus in the
    // field.
    EXPECT_EQ(h->state().overlays.command_query, "save");
    h->render();
    // The earlier dump still shows the empty query, so the rows for "save" need a new one.
    const ui::DumpNode typed = h->dump();
    EXPECT_FALSE(typed.find_text("Actions")) << "captions only for an empty query";
    ASSERT_TRUE(typed.find_id("command-row-0"));
    pages::testing::save_shot(*h, "command-bar-save");

    // A click on a row runs it; a click outside closes the bar.
    h->click(centre_of(*typed.find_id("command-row-0")));
    EXPECT_FALSE(h->state().overlays.command_query);
    h->send(Message::ToggleCommandBar{});
    h->render();
    // At x 60 the point lies well left of the sheet, which starts at 360.
    h->click({60, 800});
    EXPECT_FALSE(h->state().overlays.command_query) << "the backdrop closes the bar";
}

// The list builds only the rows near its scroll offset; a selection that jumps far (the last
// row from the first) scrolls to a row not built before, which must then sit exactly where the
// handler's scroll expects it, wholly in view.
TEST(CommandBarView, ShowsAtMostSixtyRowsBuiltNearTheViewAndKeepsTheSelectedRowInView) {
    auto h = window_harness(app_with_scenes(100), {1360, 880});
    h->send(Message::ToggleCommandBar{});
    h->render();
    ui::DumpNode root = h->dump();
    EXPECT_TRUE(root.find_id("command-row-0"));
    EXPECT_FALSE(root.find_id("command-row-40")) << "rows far below the view are not built";
    // Taken once for all steps, because moving the selection changes neither the query nor the
    // list.
    const auto results = filter_commands(h->state(), "");
    struct Step { std::int32_t delta; std::uint64_t selected; };
    // The steps add up from row 0 over sixty rows: -1 wraps to 59, -20 gives 39, +7 gives 46, and
    // +14 reaches 60, which wraps to 0.
    for (const Step step : {Step{-1, 59}, Step{-20, 39}, Step{7, 46}, Step{14, 0}}) {
        h->send(Message::MoveCommandSelection{step.delta});
        ASSERT_EQ(std::uint64_t(h->state().overlays.command_selected), step.selected);
        h->render();
        root = h->dump();
        // Ids count from 0, so this would be the sixty-first row.
        EXPECT_FALSE(root.find_id("command-row-60"));
        // Looked up again on each pass, since the pointers belong to a dump that the next pass
        // replaces.
        const ui::DumpNode* list = root.find_id("command-results");
        // Built at all, the row lies near the list's new offset.
        const ui::DumpNode* row = root.find_id("command-row-" + std::to_string(step.selected));
        ASSERT_TRUE(list && row) << step.selected;
        EXPECT_LE(command_list_height, list->bounds.height) << "the list shows at least the assumed height";
        // The handler's idea of where the row lies is where the list lays it out (the dump
        // gives the content's own places, before the scroll).
        const float bottom = command_row_bottom(results, "", step.selected);
        EXPECT_NEAR(row->bounds.y + row->bounds.height - list->bounds.y, bottom, 1.0f) << step.selected;
        // The offset scrolled to shows the whole row.
        const float offset = std::max(0.0f, bottom - command_list_height);
        // Together with the next check this holds the row between the edges of the view. If it
        // ends at 2000 in a list 400 high, the offset is 1600: the row must start at 1600 or
        // below, and its end, 400 into the view, must fit. For the first row the offset stays at 0
        // instead of going negative.
        EXPECT_GE(row->bounds.y - list->bounds.y, offset - 0.5f) << step.selected;
        EXPECT_LE(bottom - offset, list->bounds.height + 0.5f) << step.selected;
        if (step.selected == 59) {
            EXPECT_FALSE(root.find_id("command-row-0")) << "rows far above the view are let go";
            pages::testing::save_shot(*h, "command-bar-scrolled");
        }
    }
    EXPECT_TRUE(root.find_text("Actions")) << "back at the top, the caption shows";
}

TEST(CommandBarView, NoMatchShowsOneTextAndUrduMirrorsTheInputRow) {
    App app = app_with_scenes(2);
    // Setting the query is enough to open the bar, with no toggle message needed.
    app.overlays.command_query = "qqqzzzxx";
    auto h = window_harness(std::move(app), {1360, 880});
    ui::DumpNode root = h->dump();
    EXPECT_TRUE(root.find_text("Nothing matches. Try a scene heading or “export”."));
    EXPECT_FALSE(root.find_id("command-row-0"));

    App urdu = app_with_scenes(2);
    urdu.prefs.ui_language = UiLanguage::Urdu;
    // An empty string still counts as open, so the field is drawn.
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
    // Addresses are compared, so the function must return a reference to the shared icon and not
    // to a copy. The three flags stand for bold, italic and underline, in that order.
    EXPECT_EQ(&command_icon({CommandKind::ToggleEmphasis, EmphasisArgument{false, true, false}}), &icon_italic());
    EXPECT_EQ(&command_icon({CommandKind::ToggleEmphasis, EmphasisArgument{false, false, true}}), &icon_underline());
    EXPECT_EQ(&command_icon({CommandKind::ToggleEmphasis, EmphasisArgument{true, false, false}}), &icon_bold());
    EXPECT_EQ(&command_icon({CommandKind::Appearance, ByteArgument{1}}), &icon_sun());
    EXPECT_EQ(&command_icon({CommandKind::Appearance, ByteArgument{3}}), &icon_moon());
    // 1 moves a scene down and 0 moves it up; the chevrons have to follow.
    EXPECT_EQ(&command_icon({CommandKind::MoveScene, ByteArgument{1}}), &icon_chevron_down());
    EXPECT_EQ(&command_icon({CommandKind::MoveScene, ByteArgument{0}}), &icon_chevron_up());
}

} // namespace
} // namespace darv::app::overlays
