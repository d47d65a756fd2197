/*
 * Checks where header, caption and edge-padding blocks place their parts in the two reading
 * directions, and how the colour squares are drawn. Each block is wrapped in a container with an
 * id and, where position matters, a fixed width, so expected edges can be written as plain
 * numbers. The dump supplies the bounds, and only the sheet header is also clicked.
 */
#include "kit/headers.h"

#include "kit/palette.h"
#include "kit/text.h"
#include "support/kit_harness.h"

#include <gtest/gtest.h>

using namespace darv::app;
using namespace darv::app::testing;
namespace ui = darv::ui;

TEST(Headers, SheetHeaderPutsTheCloseButtonAtTheReadingEnd) {
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto h = render_blocks([rtl] {
            return ui::Element(ui::container(sheet_header(rtl, rtl ? "ترجیحات" : "Preferences",
                                                          "", Sent{"close"}))
                                   .id("header")
                                   .width(400));
        });
        ui::DumpNode root = h->dump();
        const ui::DumpNode* header = root.find_id("header");
        const ui::DumpNode* close = header->find_kind("button");
        const ui::DumpNode* title = header->find_kind("text");
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->bounds.width, 28);
        // In the 400 px container the reading end is x = 0 for Urdu and x = 400 for English, and
        // the title takes the opposite edge.
        if (rtl) {
            EXPECT_EQ(close->bounds.x, 0);
            EXPECT_NEAR(title->bounds.right(), 400, 0.01);
            EXPECT_EQ(title->font, "Gulzar 20");
        } else {
            EXPECT_EQ(close->bounds.right(), 400);
            EXPECT_EQ(title->bounds.x, 0);
            EXPECT_EQ(title->font, "Inter Semi-Bold 18");
        }
        EXPECT_EQ(close->bounds.y, title->bounds.y); // level with the title
        h->click(close->bounds.center());
        EXPECT_EQ(h->messages(), (std::vector<Sent>{{"close"}}));
    }
}

TEST(Headers, CaptionsEdgesAndColourDots) {
    // Without a trailing element the group has two parts; passing one adds a third.
    EXPECT_EQ(caption_group(false, "Look", std::nullopt).size(), 2u);
    EXPECT_EQ(caption_text(true, "Look", ui::Element(ui::text("x"))).size(), 3u);

    auto h = render_blocks([] {
        return ui::Element(ui::column(
            ui::container(caption_group(true, "ظاہری شکل", ui::Element(ui::text("trailing"))))
                .id("caption")
                .width(300),
            ui::container(
                ui::row(ui::container(edge_padded(false, false, 40, 5, ui::Element(ui::space(20, 20))))
                            .id("trailing-en")
                            .width(200)
                            .height(60),
                        ui::container(edge_padded(true, true, 40, 5, ui::Element(ui::space(20, 20))))
                            .id("leading-ur")
                            .width(200)
                            .height(60))),
            ui::container(colour_square(5, 14)).id("none"),
            ui::container(colour_square(2, 14)).id("green")));
    });
    ui::DumpNode root = h->dump();
    const ui::DumpNode* caption = root.find_id("caption");
    // The caption is mirrored: the trailing element starts at the left edge and the title ends at
    // 300, the container's width. The searched title begins with a thin space, which is part of
    // the drawn text.
    EXPECT_EQ(caption->find_text("trailing")->bounds.x, 0);
    EXPECT_NEAR(caption->find_text("\u2009ظاہری شکل")->bounds.right(), 300, 0.01);

    // A trailing element in English sits 12 px from the right, whatever padding was passed; a
    // leading one in Urdu sits its own padding from the right.
    const ui::DumpNode* en = root.find_id("trailing-en");
    EXPECT_EQ(en->find_kind("space")->bounds.right(), en->bounds.right() - 12);
    // The other padding value, 5, is the distance from the top and applies as passed, even where
    // the horizontal one is replaced.
    EXPECT_EQ(en->find_kind("space")->bounds.y, en->bounds.y + 5);
    const ui::DumpNode* ur = root.find_id("leading-ur");
    // In the 200 px box the 20 px space ends 40 short of the right edge, so it runs from 140 to
    // 160 measured from the box's left.
    EXPECT_EQ(ur->find_kind("space")->bounds.right(), ur->bounds.right() - 40);

    // These point into root's own children, so root must stay alive and unchanged while they are
    // used.
    const ui::DumpNode* none = &root.find_id("none")->children.at(0);
    EXPECT_EQ(none->bounds.width, 14);
    EXPECT_EQ(none->colors.size(), 1u); // a border only: an empty ring
    EXPECT_EQ(none->colors.at(0).second, palette().text_faint);
    const ui::DumpNode* green = &root.find_id("green")->children.at(0);
    // A square with a real tag has its fill as the first colour, where the empty ring has only its
    // border.
    EXPECT_EQ(green->colors.at(0).second, palette().tag_green);
}
