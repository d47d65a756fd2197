/*
 * Draws the template chooser in a harness, reads positions from the dumped widget tree and presses
 * at points computed from them. chooser_app builds the state, show_sheet turns it into a harness,
 * and the drawing tests render before they look up a node. Presses are judged by the message log,
 * which is cleared first so that it holds nothing from earlier steps. The heights expected of
 * drawn cards are built from the box heights that template_card_size gives on either side of 900.
 */
#include "overlays/new_script_sheet.h"

#include "input/support/app_fixture.h"
#include "overlays/support/sheet_harness.h"
#include "overlays/templates.h"

#include <gtest/gtest.h>

#include <string>

namespace darv::app::overlays {
namespace {

using testing::node;

// The viewport height goes into the state apart from the window size given to show_sheet, so a
// test of a short window passes the same height to both.
App chooser_app(UiLanguage language, float viewport_height, std::uint64_t highlight = 0) {
    App app = testing::app_with(testing::script_of({{core::BlockKind::SceneHeading, "INT. KEPT - DAY"}}));
    app.prefs.ui_language = language;
    app.pages.viewport_height = viewport_height;
    app.overlays.new_script_open = true;
    app.overlays.template_selection = highlight;
    return app;
}

std::string card(std::size_t i) {
    return "template-card-" + std::to_string(i);
}

TEST(NewScriptSheet, CardSizeFollowsTheViewportHeight) {
    // 899 and 900 are the two sides of the switch: 900 itself already gets the large cards.
    EXPECT_EQ(template_card_size(899).thumbnail_width, 62);
    EXPECT_EQ(template_card_size(899).box_height, 112);
    EXPECT_EQ(template_card_size(900).thumbnail_width, 78);
    EXPECT_EQ(template_card_size(900).box_height, 142);
}

// Six cards in two rows of three, the first at the start edge of the reading direction.
TEST(NewScriptSheet, SixCardsThreeARowMirroredInUrdu) {
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        SCOPED_TRACE(int(language));
        auto h = testing::show_sheet(chooser_app(language, 900), new_script_sheet);
        h->render();
        const ui::DumpNode sheet = node(*h, new_script_sheet_id);
        EXPECT_NEAR(sheet.bounds.width, new_script_sheet_width, 0.5);
        EXPECT_NEAR(sheet.bounds.y, 72, 0.5);
        EXPECT_NEAR(sheet.bounds.x + sheet.bounds.width / 2, 1360 / 2.0, 0.5);
        std::vector<ui::Rectangle> cards;
        for (std::size_t i = 0; i < 6; ++i)
            cards.push_back(node(*h, card(i)).bounds);
        // Ids count from 0, so a missing seventh id shows that the grid stops at six.
        EXPECT_FALSE(testing::has_id(*h, card(6)));
        const bool rtl = language == UiLanguage::Urdu;
        for (std::size_t row = 0; row < 2; ++row) {
            // Row 1 starts at index 3, so a, b and c are then cards 3, 4 and 5.
            const auto& a = cards[row * 3];
            const auto& b = cards[row * 3 + 1];
            const auto& c = cards[row * 3 + 2];
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(b.y, c.y);
            EXPECT_NEAR(a.width, b.width, 0.5);
            if (rtl) {
                EXPECT_GT(a.x, b.x);
                EXPECT_GT(b.x, c.x);
            } else {
                EXPECT_LT(a.x, b.x);
                EXPECT_LT(b.x, c.x);
            }
        }
        // Strictly greater, so touching rows fail; one pair is enough because each row was just
        // shown to share its y.
        EXPECT_GT(cards[3].y, cards[0].y + cards[0].height);
        // The text column is taller in Urdu, where Nastaliq needs the room.
        EXPECT_NEAR(cards[0].height, 8 + 142 + 10 + (rtl ? 104 : 62) + 8, 0.5);
        testing::save_palette_shots(*h, std::string("new-script-") + (rtl ? "ur" : "en"));
    }
}

TEST(NewScriptSheet, ShortWindowsGetSmallCardsAndAScrollingGrid) {
    auto small = testing::show_sheet(chooser_app(UiLanguage::English, 899), new_script_sheet, {1360, 899});
    small->render();
    // One pixel under the switch the box is 112 high, so the card comes to 200 instead of 230.
    EXPECT_NEAR(node(*small, card(0)).bounds.height, 8 + 112 + 10 + 62 + 8, 0.5);

    auto tiny = testing::show_sheet(chooser_app(UiLanguage::English, 300), new_script_sheet, {1000, 300});
    tiny->render();
    const ui::DumpNode sheet = node(*tiny, new_script_sheet_id);
    EXPECT_LE(sheet.bounds.height, 240.5);
    const ui::DumpNode grid = node(*tiny, new_script_grid_id);
    // The grid has to end inside the sheet and still keep some height, so neither spilling out nor
    // being squeezed to nothing passes.
    EXPECT_LE(grid.bounds.y + grid.bounds.height, sheet.bounds.y + sheet.bounds.height + 0.5);
    EXPECT_GT(grid.bounds.height, 0);
    testing::save_palette_shots(*tiny, "new-script-300px");
}

TEST(NewScriptSheet, CardsSendTheirTemplateAndOutsideOrCloseSendsClose) {
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Urdu}) {
        auto h = testing::show_sheet(chooser_app(language, 900), new_script_sheet);
        h->render();
        for (std::size_t i = 0; i < 6; ++i) {
            const ui::DumpNode c = node(*h, card(i));
            h->clear_log();
            // Press beside the thumbnail, on the card's text.
            h->click({c.bounds.x + c.bounds.width / 2, c.bounds.y + c.bounds.height - 20});
            // Stops the test here, since front() on an empty list is undefined. Only the first
            // message is compared, so others may follow it.
            ASSERT_FALSE(h->messages().empty()) << i;
            EXPECT_EQ(h->messages().front(), Message(Message::NewScriptFromTemplate{script_templates[i]})) << i;
        }
    }

    auto h = testing::show_sheet(chooser_app(UiLanguage::English, 900), new_script_sheet);
    h->render();
    // A copy, not a reference, so the last check compares against the script as it was before the
    // presses.
    const core::Script before = h->state().editor.script();
    h->clear_log();
    h->click({20, 800});
    EXPECT_EQ(h->messages(), std::vector<Message>{Message(Message::CloseOverlays{})});
    // A press on the sheet's empty padding reaches neither a card nor the backdrop.
    const ui::DumpNode sheet = node(*h, new_script_sheet_id);
    h->clear_log();
    h->click({sheet.bounds.x + 6, sheet.bounds.y + sheet.bounds.height - 6});
    EXPECT_TRUE(h->messages().empty());
    // The header's close button is at the end of the header row.
    ui::DumpNode root = h->dump();
    // The pointers found here lead into root, which therefore has to outlive the press on close.
    const ui::DumpNode* sheet_node = root.find_id(new_script_sheet_id);
    ASSERT_TRUE(sheet_node);
    const ui::DumpNode* close = sheet_node->find_kind("button");
    ASSERT_TRUE(close);
    h->clear_log();
    h->click(testing::centre_of(close->bounds));
    EXPECT_EQ(h->messages(), std::vector<Message>{Message(Message::CloseOverlays{})});
    EXPECT_EQ(h->state().editor.script(), before);
}

} // namespace
} // namespace darv::app::overlays
