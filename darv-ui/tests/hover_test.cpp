/*
 * Drives small views through a Harness and checks what pointer moves, key presses, clicks and
 * focus operations do to hover layers, tooltips, redraw requests and hit tests. A test builds a
 * program around a view function, sends it input, then reads the outcome from the collected
 * messages, a dump of the tree or rendered pixels. A dump is a snapshot, so the tests take a new
 * one after input that may change what is shown. The points they use follow from the sizes given
 * in the views, so changing a size means checking the coordinates too.
 */
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace darv::ui;
using namespace darv::ui::testing;

namespace {

// A rail row whose hover top holds a pill with a tooltip, above an empty area.
Element rail_row(const AppState&) {
    // The horizontal space pushes the pill to the right end of the row, so a point near the left
    // end is over the row but not over the pill. The base is 40 high and the area under it 200,
    // which puts y = 250 below both.
    return Element(column(
        hover(container(space(200, 40)).id("row"),
              row(horizontal_space(), tooltip(container(text("pill")).id("pill"),
                                              text("Explains the pill"), TooltipPosition::Bottom))
                  .width(Length::fill())),
        space(200, 200)));
}

// A box that takes the keyboard focus when asked and, focused, reports each key pressed.
struct FocusBoxState : Focusable {
    // Lives in the tree's state rather than in the FocusBox object, so operate and on_event reach
    // the same flag through the tree.
    bool focused = false;
    bool is_focused() const override { return focused; }
    void focus() override { focused = true; }
    void unfocus() override { focused = false; }
};

// Holds no data of its own. The type named in state_as has to be the one that state makes and tag
// reports.
class FocusBox : public Widget {
public:
    std::string_view kind() const override { return "focus-box"; }
    std::type_index tag() const override { return typeid(FocusBoxState); }
    State state() const override { return State::make(FocusBoxState{}); }
    std::optional<std::string> id() const override { return "box"; }
    Node layout(Tree&, const Limits&, LayoutContext&) override { return Node(Size{30, 30}); }
    void draw(const Tree&, Renderer&, const DrawContext&, const Node&,
              const Cursor&) const override {}
    // This is the way in for the focus: the state is offered together with the id "box", the one
    // that Task::focus("box") names in the test below.
    void operate(Tree& tree, const Node&, Operation& operation) override {
        operation.focusable(tree.state_as<FocusBoxState>(), id());
    }
    Status on_event(Tree& tree, const Event& event, const Node&, const Cursor&,
                    Shell& shell) override {
        // Without the check on the flag, a key passed to an unfocused box would be reported as
        // well, and the counts in the test could not tell the two cases apart.
        if (!std::holds_alternative<KeyPressed>(event) || !tree.state_as<FocusBoxState>().focused)
            return Status::Ignored;
        // Wrapped in Message before it goes into the std::any, because an any can only be cast
        // back to the exact type it holds, and Pressed alone is a different type from Message.
        shell.publish(std::any(Message(Pressed{"key"})));
        return Status::Captured;
    }
};

} // namespace

// The top of a hover layer is live while the pointer is over its base or while it holds the
// keyboard focus, however the focus came into it or left it.
TEST(HoverLayer, TopHoldingTheFocusTakesKeysWithThePointerAway) {
    Program<AppState, Message> program = program_with([](const AppState&) {
        return Element(column(hover(container(space(100, 100)), Element(std::make_unique<FocusBox>())),
                              space(100, 100)));
    });
    // Turns the test's own messages into focus tasks. The "key" messages that the box publishes
    // match neither name and fall through to none, so a reported key never moves the focus.
    program.update = [](AppState&, Message m) {
        if (auto* p = std::get_if<Pressed>(&m); p && p->what == "focus")
            return Task<Message>::focus("box");
        if (auto* p = std::get_if<Pressed>(&m); p && p->what == "unfocus")
            return Task<Message>::unfocus();
        return Task<Message>::none();
    };
    Harness<AppState, Message> h({300, 300}, program, options());
    // The space below the layer covers y from 100 to 200, so at y = 150 hovering cannot be what
    // makes the top live for the keys that follow.
    h.move_cursor({50, 150}); // below the layer
    // Counts only "key" messages, so the result does not depend on whether the list also holds the
    // focus and unfocus messages. The list grows over the whole test, hence 0, 1, 2 and then 2
    // again.
    auto keys = [&] {
        const std::vector<Message> messages = h.messages();
        return std::count(messages.begin(), messages.end(), Message(Pressed{"key"}));
    };
    h.type("a");
    EXPECT_EQ(keys(), 0) << "a hidden top without the focus takes no key";
    h.send(Message(Pressed{"focus"}));
    h.type("b");
    EXPECT_EQ(keys(), 1) << "focused by an operation, the top is live";
    h.type("c");
    EXPECT_EQ(keys(), 2);
    h.send(Message(Pressed{"unfocus"}));
    h.type("d");
    EXPECT_EQ(keys(), 2) << "the focus gone, the top is hidden again";
}

TEST(HoverLayer, TooltipInTheTopGoesAwayWhenThePointerLeavesTheRow) {
    Harness<AppState, Message> h({300, 300}, program_with(rail_row), options());
    // Kept in a variable because pill is a pointer obtained from this dump and is still read after
    // the next statements.
    DumpNode before = h.dump();
    const DumpNode* pill = before.find_id("pill");
    ASSERT_NE(pill, nullptr);
    h.move_cursor(pill->bounds.center());
    ASSERT_NE(h.dump().find_kind("tooltip_overlay"), nullptr);
    // Straight off the row: the top is hidden at once, and its tooltip must know.
    h.move_cursor({100, 250});
    EXPECT_EQ(h.dump().find_kind("tooltip_overlay"), nullptr);
    // Hovering the row makes the top live again. A tooltip that had kept its old hovered state
    // would reappear here.
    h.move_cursor({10, 10}); // back on the row, away from the pill
    EXPECT_EQ(h.dump().find_kind("tooltip_overlay"), nullptr);
}

// The anchor is centred in a large window to leave room for the tip on each side. Two things are
// checked per position: the gap of 4 to the anchor, and the shared centre on the other axis. For
// an anchor spanning x from 190 to 210, a left tip has to end at 186 and a right tip to start at
// 214.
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
                return Element(
                    container(tooltip(container(space(20, 20)).id("anchor"), text("Tip"), position)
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
        // No row of the table gets here.
        default:
            break;
        }
    }
}

namespace {

// Forty rail rows, each lighting up on hover and showing a pill button while hovered.
Element rail(const AppState&) {
    // Rows are 20 high, so the first covers y from 0 to 20 and the second y from 20 to 40. The
    // points used in the test below depend on this.
    std::vector<Element> rows;
    for (int i = 0; i < 40; ++i) {
        std::string id = "row-" + std::to_string(i);
        // The background depends on the status alone, so entering or leaving a row changes its
        // look while moving within it does not.
        auto look = [](const Theme&, ContainerStatus status) {
            ContainerStyle s;
            if (status == ContainerStatus::Hovered)
                s.background = Color::hex(0xdde4ff);
            return s;
        };
        rows.push_back(Element(hover(
            container(text("Scene " + std::to_string(i))).style(look).width(300).height(20).id(id),
            row(horizontal_space(),
                button(text("…")).on_press(Message(Pressed{id})).id(id + "-pill").padding(0))
                .width(Length::fill()))));
    }
    return Element(column(std::move(rows)));
}

} // namespace

TEST(Frames, PointerMovesThatChangeNoLookDrawNothing) {
    Harness<AppState, Message> h({320, 900}, program_with(rail), options());
    h.move_cursor({10, 5});
    EXPECT_TRUE(h.needs_redraw()); // the first row lights up and shows its pill
    // Rendering also settles the pending redraw. Without it the check after the next move would
    // still see the request left by the first one.
    Screenshot lit = h.render();
    // Four bytes per pixel, row by row: at a width of 320, the point (150, 5) starts at byte (5 *
    // 320 + 150) * 4 = 7000. It lies between the row's text and its pill, where only the hover
    // background is painted.
    const std::uint8_t* p = &lit.rgba[(5 * std::size_t(lit.width) + 150) * 4];
    EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{0xdd, 0xe4, 0xff}));
    h.move_cursor({40, 8});
    EXPECT_FALSE(h.needs_redraw()); // same row, nothing else under the pointer
    h.move_cursor({10, 25});
    EXPECT_TRUE(h.needs_redraw()); // the next row
    h.render();
    // Onto the pill: it turns hovered, and the pointer becomes a hand.
    DumpNode d = h.dump();
    const DumpNode* pill = d.find_id("row-1-pill");
    ASSERT_NE(pill, nullptr);
    h.move_cursor(pill->bounds.center());
    EXPECT_TRUE(h.needs_redraw());
    h.render();
    h.click(pill->bounds.center());
    // One message in total also shows that the earlier moves published nothing.
    EXPECT_EQ(h.messages().size(), 1u);
}

TEST(Container, HitTestsAndDumpsUseTheFramesTheme) {
    // A sheet that is painted only in the dark theme hides the button beneath it only there.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto program = program_with([](const AppState&) {
            // With no background the sheet paints nothing, and the press goes through it to the
            // button. With one it covers the button and takes the press.
            auto sheet = [](const Theme& theme) {
                ContainerStyle s;
                if (theme.name == "Dark")
                    s.background = Color::hex(0x101010);
                return s;
            };
            return Element(stack(button(text("Under")).on_press(Message(Pressed{"under"})),
                                 container(space(200, 200)).style(sheet).id("sheet")));
        });
        program.theme = [dark](const AppState&) { return dark ? Theme::dark() : Theme::light(); };
        Harness<AppState, Message> h({200, 200}, program, options());
        // The point is over both the button and the sheet, so the theme alone decides whether the
        // message arrives: one in light, none in dark.
        h.click({10, 10});
        EXPECT_EQ(h.messages().size(), dark ? 0u : 1u);
        DumpNode d = h.dump();
        EXPECT_EQ(d.find_id("sheet")->colors.empty(), !dark);
    }
}
