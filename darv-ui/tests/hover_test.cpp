#include "support/test_app.h"

#include <gtest/gtest.h>

using namespace darv::ui;
using namespace darv::ui::testing;

namespace {

// A rail row whose hover top holds a pill with a tooltip, above an empty area.
Element rail_row(const AppState&) {
    return Element(column(
        hover(container(space(200, 40)).id("row"),
              row(horizontal_space(),
                  tooltip(container(text("pill")).id("pill"), text("Explains the pill"),
                          TooltipPosition::Bottom))
                  .width(Length::fill())),
        space(200, 200)));
}

} // namespace

TEST(HoverLayer, TooltipInTheTopGoesAwayWhenThePointerLeavesTheRow) {
    Harness<AppState, Message> h({300, 300}, program_with(rail_row), options());
    DumpNode before = h.dump();
    const DumpNode* pill = before.find_id("pill");
    ASSERT_NE(pill, nullptr);
    h.move_cursor(pill->bounds.center());
    ASSERT_NE(h.dump().find_kind("tooltip_overlay"), nullptr);
    // Straight off the row: the top is hidden at once, and its tooltip must know.
    h.move_cursor({100, 250});
    EXPECT_EQ(h.dump().find_kind("tooltip_overlay"), nullptr);
    h.move_cursor({10, 10}); // back on the row, away from the pill
    EXPECT_EQ(h.dump().find_kind("tooltip_overlay"), nullptr);
}

TEST(Tooltip, EachPositionPlacesTheTipOnItsSideOfTheAnchor) {
    struct Case {
        TooltipPosition position;
        std::string_view name;
    };
    const Case cases[] = {{TooltipPosition::Top, "top"},
                          {TooltipPosition::Bottom, "bottom"},
                          {TooltipPosition::Left, "left"},
                          {TooltipPosition::Right, "right"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TooltipPosition position = c.position;
        Harness<AppState, Message> h(
            {400, 400}, program_with([position](const AppState&) {
                return Element(container(tooltip(container(space(20, 20)).id("anchor"),
                                                 text("Tip"), position)
                                             .gap(4))
                                   .center());
            }),
            options());
        Rectangle anchor = h.dump().find_id("anchor")->bounds;
        h.move_cursor(anchor.center());
        DumpNode d = h.dump();
        const DumpNode* tip = d.find_kind("tooltip_overlay");
        ASSERT_NE(tip, nullptr);
        Rectangle t = tip->bounds;
        switch (position) {
        case TooltipPosition::Top:
            EXPECT_FLOAT_EQ(t.bottom(), anchor.y - 4);
            EXPECT_FLOAT_EQ(t.center().x, anchor.center().x);
            break;
        case TooltipPosition::Bottom:
            EXPECT_FLOAT_EQ(t.y, anchor.bottom() + 4);
            EXPECT_FLOAT_EQ(t.center().x, anchor.center().x);
            break;
        case TooltipPosition::Left:
            EXPECT_FLOAT_EQ(t.right(), anchor.x - 4);
            EXPECT_FLOAT_EQ(t.center().y, anchor.center().y);
            break;
        case TooltipPosition::Right:
            EXPECT_FLOAT_EQ(t.x, anchor.right() + 4);
            EXPECT_FLOAT_EQ(t.center().y, anchor.center().y);
            break;
        default:
            break;
        }
    }
}
