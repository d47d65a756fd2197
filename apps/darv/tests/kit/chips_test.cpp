/*
 * Lays out chips and icon buttons together in one window, then checks their fixed sizes, the Urdu
 * face and the icon tint from a single dump. The same harness is clicked afterwards, using
 * positions from that dump, to see which messages arrive.
 */
#include "kit/chips.h"

#include "kit/icons.h"
#include "kit/palette.h"
#include "support/kit_harness.h"

#include <gtest/gtest.h>

using namespace darv::app;
using namespace darv::app::testing;
namespace ui = darv::ui;

TEST(Chips, ChipsAreClippedAt96AndIconButtonsHaveTheirFixedSizes) {
    auto h = render_blocks([] {
        return ui::Element(ui::column(
            ui::container(chip_button("A very long character name", false, Sent{"chip", 1}))
                .id("long"),
            ui::container(chip_button("سلیم", true, Sent{"chip", 2})).id("urdu"),
            ui::container(icon_button(false, icon_trash(), "Delete", true, Sent{"delete"}))
                .id("icon"),
            ui::row(ui::container(icon_only_button(icon_close(), 0, Sent{"s0"})).id("s0"),
                    ui::container(icon_only_button(icon_close(), 1, Sent{"s1"})).id("s1"),
                    ui::container(icon_only_button(icon_close(), 2, Sent{"s2"})).id("s2"))));
    });
    ui::DumpNode root = h->dump();
    const ui::DumpNode* chip = root.find_id("long");
    EXPECT_EQ(chip->bounds.height, 26);
    EXPECT_EQ(chip->bounds.width, 120);
    const ui::DumpNode* urdu = root.find_id("urdu");
    // The Urdu chip uses the larger Gulzar face yet must keep the 26 height of the Latin chip.
    EXPECT_EQ(urdu->find_kind("text")->font, "Gulzar 15");
    EXPECT_EQ(urdu->bounds.height, 26);

    EXPECT_EQ(root.find_id("icon")->bounds.width, 25);
    EXPECT_EQ(root.find_id("icon")->bounds.height, 25);
    // The second argument of icon_only_button picks the side: 0 gives 32, 1 gives 28 and 2 gives
    // 25, each of them square.
    for (auto [id, side] : {std::pair{"s0", 32.0f}, {"s1", 28.0f}, {"s2", 25.0f}}) {
        EXPECT_EQ(root.find_id(id)->bounds.width, side) << id;
        EXPECT_EQ(root.find_id(id)->bounds.height, side) << id;
    }
    // The icon stays muted whatever the button's style does.
    EXPECT_EQ(root.find_id("icon")->find_kind("svg")->colors.at(0).second, palette().text_muted);

    // Messages are compared in click order, and the chip's carries its own number, 2.
    h->click(urdu->bounds.center());
    h->click(root.find_id("s1")->bounds.center());
    EXPECT_EQ(h->messages(), (std::vector<Sent>{{"chip", 2}, {"s1"}}));
}
