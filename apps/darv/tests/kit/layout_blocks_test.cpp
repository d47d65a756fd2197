// Hover pills, the card grid and settings sections: blocks that arrange other blocks.

#include "kit/card_grid.h"
#include "kit/chips.h"
#include "kit/hover_actions.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/settings_section.h"
#include "support/kit_harness.h"

#include <gtest/gtest.h>

using namespace darv::app;
using namespace darv::app::testing;
namespace ui = darv::ui;

// The row is built once per direction and checked for the same things: its height, where the pill
// sits, which pixels change on hover, and which action each end sends. The pill must lie over the
// content and not beside it, so the row keeps the content's 40 px.
TEST(HoverActions, ThePillShowsAtTheRowEndOnlyWhileTheRowIsHovered) {
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        // The 100 px space under the row gives the pointer somewhere to be off it: y 80 falls in
        // the space, y 20 in the row.
        auto h = render_blocks([rtl] {
            std::vector<ui::Element> actions;
            actions.push_back(icon_only_button(icon_pencil(), 2, Sent{"edit"}));
            actions.push_back(icon_only_button(icon_trash(), 2, Sent{"delete"}));
            return ui::Element(ui::column(
                ui::container(hover_actions(rtl,
                                            ui::container(ui::text("Draft 2"))
                                                .width(ui::Length::fill())
                                                .height(40),
                                            std::move(actions)))
                    .id("row"),
                ui::space(10, 100)));
        });
        ui::DumpNode root = h->dump();
        // The pointer leads into root, so root must stay a named variable for as long as row is
        // used.
        const ui::DumpNode* row = root.find_id("row");
        EXPECT_EQ(row->bounds.height, 40); // the pill never makes the row taller
        // The path relies on the nesting hover_actions builds: its content is child 0 and the
        // layer that places the pill is child 1. A change to that nesting has to be followed here.
        const ui::DumpNode& placement = row->children.at(0).children.at(1);
        const ui::DumpNode& pill = placement.children.at(0);
        // The 6 px gap is at the end of the row, which is the left edge in Urdu and otherwise the
        // right one, at 474 of 480.
        if (rtl)
            EXPECT_EQ(pill.bounds.x, 6);
        else
            EXPECT_EQ(pill.bounds.right(), 480 - 6);
        EXPECT_NEAR(pill.bounds.center().y, 20, 0.01);
        auto buttons = pill.children.at(0).children;
        // The size check stops the test here, because the lines below index both buttons.
        ASSERT_EQ(buttons.size(), 2u);
        // The first action is drawn rightmost in the Urdu layout.
        EXPECT_EQ(buttons[0].find_kind("svg") != nullptr, true);
        // Between the two buttons, clear of the pill's round ends.
        ui::Point probe{buttons[0].bounds.right() + 1, buttons[0].bounds.center().y};

        // The same pixel is read twice, with only the pointer moved in between, so the change from
        // background to surface can come from nothing but the pill. The pointer must move before
        // each render, since the picture shows the hover state of that moment.
        h->move_cursor({200, 80});
        ui::Screenshot away = h->render();
        EXPECT_EQ(pixel(away, int(probe.x), int(probe.y)), rgb_of(palette().background));
        h->move_cursor({200, 20});
        ui::Screenshot over = h->render();
        EXPECT_EQ(pixel(over, int(probe.x), int(probe.y)), rgb_of(palette().surface));

        // Buttons are listed from left to right, so "edit", which was pushed first, is at index 0
        // normally and at index 1 in Urdu. Comparing the whole message list also shows that the
        // earlier pointer moves sent nothing.
        ui::Point first = buttons[rtl ? 1 : 0].bounds.center();
        h->click(first);
        EXPECT_EQ(h->messages(), (std::vector<Sent>{{"edit"}}));
    }
}

TEST(CardGrid, ChunksItemsIntoMirroredRowsAndTakesZeroPerRowAsOne) {
    const std::vector<int> seven{1, 2, 3, 4, 5, 6, 7};
    auto card = [](int n) { return ui::text(std::to_string(n)); };
    struct Case {
        std::vector<int> items;
        std::size_t per_row;
        bool rtl;
        std::vector<std::vector<std::string>> rows;
    };
    // Seven items at 3 per row give 3, 3 and 1. Mirroring reverses the cards inside a row but not
    // the order of the rows. A count of zero would never use up the items, so it acts as one, and
    // an empty list gives no rows at all.
    const Case cases[] = {
        {seven, 3, false, {{"1", "2", "3"}, {"4", "5", "6"}, {"7"}}},
        {{1, 2, 3, 4, 5, 6}, 3, true, {{"3", "2", "1"}, {"6", "5", "4"}}},
        {{1, 2}, 0, false, {{"1"}, {"2"}}},
        {{}, 3, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.items.size() << "/" << c.per_row << " " << c.rtl);
        auto h = render_blocks(
            [&] { return ui::Element(card_grid(c.items, c.per_row, c.rtl, card)); });
        ui::DumpNode root = h->dump();
        std::vector<std::vector<std::string>> rows;
        // A child of the root is a row and its children are the cards. A filler in a short row
        // would show up as an extra empty string, so {"7"} also says that the last row is not
        // padded.
        for (const auto& r : root.children) {
            std::vector<std::string> texts;
            for (const auto& t : r.children)
                texts.push_back(t.text);
            rows.push_back(texts);
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(SettingsSection, HeaderOnlyWithATitleOrControlFooterBelowADividerMirroredHeader) {
    auto build = [](bool rtl, bool title, bool footer) {
        // The returned function copies the three flags, because build has ended by the time it
        // runs. It makes a new section on each call, since settings_section takes the section by
        // move.
        return [=] {
            SettingsSection s;
            s.icon = icon_sliders();
            if (title)
                s.title = "Page setup";
            s.trailing = std::nullopt;
            if (footer)
                s.footer = ui::Element(ui::text("footer"));
            s.right_to_left = rtl;
            // The trailing control comes only together with a title, so the first case below has
            // nothing but an icon to put in a header.
            if (title)
                s.trailing = ui::Element(ui::text("trailing"));
            s.rows.push_back(ui::text("row"));
            return ui::Element(ui::container(settings_section(std::move(s))).id("section"));
        };
    };
    {
        auto h = render_blocks(build(false, false, false));
        ui::DumpNode root = h->dump();
        const ui::DumpNode* section = root.find_id("section");
        ASSERT_NE(section, nullptr);
        const ui::DumpNode& column = section->children.at(0).children.at(0);
        ASSERT_EQ(column.children.size(), 1u); // the icon alone makes no header
        // The section keeps to 420 px although the view is 480 px wide.
        EXPECT_EQ(section->children.at(0).bounds.width, 420);
    }
    {
        auto h = render_blocks(build(true, true, true));
        ui::DumpNode root = h->dump();
        const ui::DumpNode& column = root.find_id("section")->children.at(0).children.at(0);
        ASSERT_EQ(column.children.size(), 4u); // header, row, divider, footer
        EXPECT_EQ(column.children[2].bounds.height, 1);
        const ui::DumpNode& header = column.children[0];
        // In the mirrored header the trailing control comes first, at the left, and the icon last,
        // at the right.
        EXPECT_EQ(header.children.front().text, "trailing");
        EXPECT_EQ(header.children.back().kind, "svg");
        EXPECT_EQ(root.find_text("Page setup")->font, "Inter Semi-Bold 15");
        EXPECT_EQ(column.bounds.x, 18);
    }
}
