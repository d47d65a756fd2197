/*
 * Checks layout and pointer behaviour of widgets by running small views in a Harness. Layout tests
 * take a dump and compare the bounds of nodes found by id; input tests send moves, presses and
 * releases and then read the published messages. Messages pile up over the life of a harness, so a
 * later expectation also covers what earlier steps published.
 */
#include "support/test_app.h"

#include <darv/ui/fitted_text.h>
#include <darv/ui/flow.h>

#include <gtest/gtest.h>

using namespace darv::ui;
using namespace darv::ui::testing;

namespace {

// Keeps the order of publishing and skips other message types. Reading does not empty the log, so
// a second call returns the earlier presses again.
std::vector<std::string> pressed(Harness<AppState, Message>& h) {
    std::vector<std::string> out;
    for (const Message& m : h.messages())
        if (auto* p = std::get_if<Pressed>(&m))
            out.push_back(p->what);
    return out;
}

} // namespace

// The window is 400 wide and the padding takes 20 on each side, which leaves 360. The second line
// starts at y 29: 5 of padding, 20 for the row and 4 of spacing. Its 100-wide box is at 20 + (360
// - 100) / 2 = 150.
TEST(Layout, ColumnRowSpacingPaddingAndFill) {
    Harness<AppState, Message> h(
        {400, 300}, program_with([](const AppState&) {
            return Element(
                column(row(container(text("A")).width(50).height(20).id("a"),
                           container(text("B")).width(Length::fill()).height(20).id("b"),
                           container(text("C")).width(Length::fill_portion(3)).height(20).id("c"))
                           .spacing(10)
                           .width(Length::fill()),
                       container(space()).width(100).height(30).id("d"))
                    .padding(Padding(5, 20))
                    .spacing(4)
                    .align_x(Alignment::Center)
                    .width(Length::fill()));
        }),
        options());
    DumpNode d = h.dump();
    // The row is 360 wide: 50 fixed, 2 × 10 spacing, 290 shared 1 : 3.
    EXPECT_EQ(d.find_id("a")->bounds, (Rectangle{20, 5, 50, 20}));
    // Starts after the padding, the fixed box and one gap: 20 + 50 + 10 = 80. Plain fill counts as
    // one portion of four, so the width is 290 / 4 = 72.5.
    EXPECT_EQ(d.find_id("b")->bounds, (Rectangle{80, 5, 72.5f, 20}));
    // Starts at 80 + 72.5 + 10 = 162.5 and takes three portions, 217.5, which ends it at 380,
    // exactly at the right padding.
    EXPECT_EQ(d.find_id("c")->bounds, (Rectangle{162.5f, 5, 217.5f, 20}));
    // Centred in the column's inner width of 360.
    EXPECT_EQ(d.find_id("d")->bounds, (Rectangle{150, 29, 100, 30}));
}

TEST(Layout, FlowMovesWholeItemsToNewLinesAndDropsSeparatorsAtTheBreak) {
    struct Case {
        const char* name;
        float width;
        bool reversed;
        // Zero sets no limit: the 60-wide case runs to three lines with it.
        std::size_t max_lines;
        // Bounds of items a, b, c and of the separators s1, s2 (zero when left out).
        Rectangle a, s1, b, s2, c;
    };
    // Items are 40, 50 and 30 wide, separators 10, with gaps of 2. All in a row end at 148, so a
    // width of 200 holds them, while at 120 item c moves down to y 20 + 4 = 24 and s2, now at the
    // break, goes. Reversed, a starts at 120 - 40 = 80, s1 at 80 - 2 - 10 = 68 and b at 68 - 2 -
    // 50 = 16. Separators are at y 5 because they are 10 high, centred in a line of 20.
    const Case cases[] = {
        {"all on one line", 200, false, 0, {0, 0, 40, 20}, {42, 5, 10, 10}, {54, 0, 50, 20},
         {106, 5, 10, 10}, {118, 0, 30, 20}},
        {"the third item opens a second line", 120, false, 0, {0, 0, 40, 20}, {42, 5, 10, 10},
         {54, 0, 50, 20}, {0, 0, 0, 0}, {0, 24, 30, 20}},
        {"one item a line", 60, false, 0, {0, 0, 40, 20}, {0, 0, 0, 0}, {0, 24, 50, 20},
         {0, 0, 0, 0}, {0, 48, 30, 20}},
        {"reversed lines fill from the right", 120, true, 0, {80, 0, 40, 20}, {68, 5, 10, 10},
         {16, 0, 50, 20}, {0, 0, 0, 0}, {90, 24, 30, 20}},
        {"one line at most: the third item is left out whole", 120, false, 1, {0, 0, 40, 20},
         {42, 5, 10, 10}, {54, 0, 50, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"one line at most, one item wide", 60, false, 1, {0, 0, 40, 20}, {0, 0, 0, 0},
         {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},

    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float width = c.width;
        const bool reversed = c.reversed;
        const std::size_t max_lines = c.max_lines;
        Harness<AppState, Message> h(
            {400, 300}, program_with([width, reversed, max_lines](const AppState&) {
                // Items and separators alternate, starting with an item; the flow is told of this
                // by separated(true), and the order here must keep to it.
                std::vector<Element> kids;
                kids.push_back(container(space(40, 20)).id("a"));
                kids.push_back(container(space(10, 10)).id("s1"));
                kids.push_back(container(space(50, 20)).id("b"));
                kids.push_back(container(space(10, 10)).id("s2"));
                kids.push_back(container(space(30, 20)).id("c"));
                return Element(column(flow(std::move(kids))
                                          .separated(true)
                                          .reversed(reversed)
                                          .max_lines(max_lines)
                                          .spacing(2)
                                          .line_spacing(4)
                                          .align_y(Alignment::Center)
                                          .width(Length::fill()))
                                   .width(width));
            }),
            options());
        // Children that were left out are still in the dump, with a rectangle of zeros; that is
        // why the lookups below can be dereferenced for every case.
        DumpNode d = h.dump();
        EXPECT_EQ(d.find_id("a")->bounds, c.a);
        EXPECT_EQ(d.find_id("s1")->bounds, c.s1);
        EXPECT_EQ(d.find_id("b")->bounds, c.b);
        EXPECT_EQ(d.find_id("s2")->bounds, c.s2);
        EXPECT_EQ(d.find_id("c")->bounds, c.c);
    }
}

// A figure after some words: on one line the figure always shows whole and the words before it
// give way, each whole.
TEST(Layout, AOneLineFlowKeepsItsLastItemAndLeavesOutWholeItemsBeforeIt) {
    struct Case {
        const char* name;
        float width;
        Rectangle a, b, c;
    };
    // All three need 40 + 2 + 50 + 2 + 30 = 124. At 90 dropping b is enough, as a and c need 72,
    // and c closes up to x 42 with no hole where b was. At 60 even those 72 are too many, so a
    // goes as well and c starts at 0.
    const Case cases[] = {
        {"room for all", 200, {0, 0, 40, 20}, {42, 0, 50, 20}, {94, 0, 30, 20}},
        {"the middle item gives way", 90, {0, 0, 40, 20}, {0, 0, 0, 0}, {42, 0, 30, 20}},
        {"only the last item fits", 60, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float width = c.width;
        Harness<AppState, Message> h(
            {400, 300}, program_with([width](const AppState&) {
                std::vector<Element> kids;
                kids.push_back(container(space(40, 20)).id("a"));
                kids.push_back(container(space(50, 20)).id("b"));
                kids.push_back(container(space(30, 20)).id("c"));
                return Element(column(flow(std::move(kids))
                                          .max_lines(1)
                                          .keeps_last(true)
                                          .spacing(2)
                                          .width(Length::fill()))
                                   .width(width));
            }),
            options());
        DumpNode d = h.dump();
        EXPECT_EQ(d.find_id("a")->bounds, c.a);
        EXPECT_EQ(d.find_id("b")->bounds, c.b);
        EXPECT_EQ(d.find_id("c")->bounds, c.c);
    }
}

TEST(Layout, FittedTextShowsWholeLinesOrEndsInAnEllipsis) {
    const std::string words = "one two three four five six seven eight nine ten eleven twelve";
    // Lays the same words out in a box of the given size and returns the bounds of the text node
    // inside it. The box itself would tell nothing, since its size is fixed by the arguments.
    auto show = [&](FittedText::Fit fit, float width, float height) {
        // The window is larger than any box asked for below, so the box alone limits the text.
        // Capturing by reference is enough because the harness ends with the call.
        Harness<AppState, Message> h(
            {1200, 1200}, program_with([&](const AppState&) {
                return Element(column(container(fitted_text({Span(words)}, fit).size(16))
                                          .width(width)
                                          .height(height)
                                          .id("box")));
            }),
            options());
        DumpNode d = h.dump();
        return d.find_id("box")->find_kind("fitted_text")->bounds;
    };
    // Wide and tall enough: the whole paragraph, on one line or wrapped.
    const Rectangle all = show(FittedText::Fit::WholeLines, 1000, 200);
    const Rectangle wrapped = show(FittedText::Fit::WholeLines, 120, 1000);
    // Shows that 120 px really forces wrapping, to more than three lines; otherwise the two-line
    // check below would prove nothing.
    EXPECT_GT(wrapped.height, 3 * all.height);
    // 50 px holds two lines of 16-px text (20.8 px each), not three: the third is left out,
    // not cut.
    const Rectangle two = show(FittedText::Fit::WholeLines, 120, 50);
    // Two lines take 41.6 px and fit in 50; a third would need 62.4. The height is measured
    // against the single line above, with a pixel of tolerance.
    EXPECT_NEAR(two.height, 2 * all.height, 1.0f);
    // One line, as wide as the room at most.
    const Rectangle cut = show(FittedText::Fit::Ellipsis, 120, 200);
    EXPECT_LE(cut.width, 120.5f);
    // The box is 200 px high, room for nine lines, so it is the Ellipsis mode and not the height
    // that keeps the text to one line.
    EXPECT_NEAR(cut.height, all.height, 0.5f);
}

// The 40 px of padding on each side asks for 80 px, more than the 0 or 1 px wide windows have, so
// the width left for the content would go below zero if it were simply subtracted. The NaN height
// of the space brings a second bad number in from the view itself, also when the window's size is
// valid.
TEST(Layout, ZeroAndNaNSizesDoNotBreakLayout) {
    for (Size size : {Size{0, 0}, Size{NAN, NAN}, Size{1, 1}}) {
        Harness<AppState, Message> h(
            size, program_with([](const AppState&) {
                return Element(
                    container(column(text("x"), space(Length::fill(), Length::fixed(NAN))))
                        .padding(40)
                        .width(Length::fill())
                        .id("box"));
            }),
            options());
        DumpNode d = h.dump();
        const DumpNode* box = d.find_id("box");
        // Stops the test here, as the next lines dereference the pointer.
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(std::isfinite(box->bounds.width));
        EXPECT_GE(box->bounds.width, 0);
        // Drawing has no expectation of its own; it has to get through the same sizes without
        // failing.
        h.render();
    }
}

// The two buttons are side by side, each 100 wide. Only the first has a message, which makes the
// second one disabled.
TEST(Button, FiresOnReleaseInsideAndIsDisabledWithoutMessage) {
    Harness<AppState, Message> h(
        {300, 100}, program_with([](const AppState&) {
            return Element(row(button(text("Save")).on_press(Message(Pressed{"save"})).width(100),
                               button(text("Off")).width(100)));
        }),
        options());
    h.click({20, 10});
    EXPECT_EQ(pressed(h), std::vector<std::string>{"save"});
    // Press inside, release outside: nothing.
    h.move_cursor({20, 10});
    h.press();
    // Leaves both buttons before the release, so the press that began on Save must come to
    // nothing.
    h.move_cursor({250, 80});
    h.release();
    // Disabled button.
    h.click({150, 10});
    // Still the one entry from the first click: neither the press released outside nor the click
    // on the disabled button added to the log.
    EXPECT_EQ(pressed(h), std::vector<std::string>{"save"});
    EXPECT_EQ(h.state().presses, 1);
    EXPECT_NE(h.dump().find_text("(disabled)"), nullptr);
}

// The 100 by 100 panel is centred in a 400 by 400 window and covers 150 to 250 both ways, so (200,
// 200) is on it and (10, 10) is beside it. The two harnesses differ only in whether the panel has
// a background.
TEST(Stack, OpaqueLayerTakesPressesAndTransparentOneLetsThemThrough) {
    auto view = [](bool panel_background) {
        // Captured by value, because the returned function outlives the call that made it.
        return [panel_background](const AppState&) {
            ContainerStyle style;
            if (panel_background)
                style.background = Color::white;
            return Element(stack(mouse_area(space(Length::fill(), Length::fill()))
                                     .on_press(Message(Pressed{"backdrop"})),
                                 container(container(space(100, 100)).style(style)).center()));
        };
    };
    Harness<AppState, Message> opaque({400, 400}, program_with(view(true)), options());
    opaque.click({200, 200});
    // The panel has no press handler; its background alone keeps the press from the layer below.
    EXPECT_TRUE(pressed(opaque).empty());
    // The container that centres the panel paints nothing, so a press beside the panel goes
    // through it to the backdrop.
    opaque.click({10, 10});
    EXPECT_EQ(pressed(opaque), std::vector<std::string>{"backdrop"});

    Harness<AppState, Message> clear({400, 400}, program_with(view(false)), options());
    clear.click({200, 200});
    EXPECT_EQ(pressed(clear), std::vector<std::string>{"backdrop"});
}

// A painted background stops a press from reaching a lower layer of a stack, but not from reaching
// a mouse area that encloses the box.
TEST(MouseArea, PressesOnAPaintedBoxReachTheAreaAroundItButNotControlsInside) {
    Harness<AppState, Message> h(
        {300, 100}, program_with([](const AppState&) {
            ContainerStyle window;
            window.background = Color::hex(0xf4f2ec);
            return Element(
                mouse_area(container(row(button(text("New")).on_press(Message(Pressed{"new"}))))
                               .style(window)
                               .width(Length::fill())
                               .height(44))
                    .on_press(Message(Pressed{"drag"}))
                    .on_double_click(Message(Pressed{"maximize"})));
        }),
        options());
    // Lands on the button, which takes the press, so no "drag" comes with it. The next two clicks
    // share a spot on the bare box and together make a double click.
    h.click({5, 5});
    h.click({250, 30});
    h.click({250, 30});
    // The second click on the box publishes "drag" first and "maximize" after it: a double click
    // adds to the ordinary press and does not replace it.
    std::vector<std::string> expected{"new", "drag", "drag", "maximize"};
    std::vector<std::string> got;
    // Unlike pressed(), std::get throws on another message type, so an unexpected message fails
    // the test instead of being passed over.
    for (const Message& m : h.messages())
        got.push_back(std::get<Pressed>(m).what);
    EXPECT_EQ(got, expected);
}

// The handler receives the value after the flip: a toggler built with true calls it with false,
// which publishes "off".
TEST(Toggler, PublishesTheFlippedValueAndIsDisabledWithoutHandler) {
    Harness<AppState, Message> h(
        {300, 100}, program_with([](const AppState&) {
            return Element(column(toggler(true).label("Typewriter").on_toggle([](bool on) {
                return Message(Pressed{on ? "on" : "off"});
            }),
                                  toggler(false).label("Locked")));
        }),
        options());
    DumpNode d = h.dump();
    // The dump shows the label followed by the state in brackets, so finding this text also checks
    // that the toggler starts on.
    const DumpNode* t = d.find_text("Typewriter (on)");
    ASSERT_NE(t, nullptr);
    h.click(t->bounds.center());
    h.click(d.find_text("Locked (off)")->bounds.center());
    // Two clicks but one message, as the toggler without a handler publishes nothing. The
    // assertion also guards the index on the next line.
    ASSERT_EQ(h.messages().size(), 1u);
    EXPECT_EQ(std::get<Pressed>(h.messages()[0]).what, "off");
}

TEST(MouseArea, DoubleClicksNeedBothTimeAndPlaceClose) {
    struct Case {
        std::string_view name;
        int wait_ms;
        float dx;
        bool is_double;
    };
    // One condition changes at a time. With 100 ms between the clicks, 5 px apart still counts and
    // 7 px does not, so the limit on distance is in between; on the same spot 100 ms counts and
    // 400 ms does not.
    const Case cases[] = {{"same spot at once", 100, 0, true},
                          {"a few pixels off", 100, 5, true},
                          {"too far apart", 100, 7, false},
                          {"too slow", 400, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness<AppState, Message> h(
            {300, 100}, program_with([](const AppState&) {
                return Element(
                    mouse_area(space(300, 100)).on_double_click(Message(Pressed{"double"})));
            }),
            options());
        h.click({100, 50});
        // The wait has to come between the clicks, since it is the gap between them that is
        // judged.
        h.advance(std::chrono::milliseconds(c.wait_ms));
        h.click({100 + c.dx, 50});
        EXPECT_EQ(pressed(h).size(), c.is_double ? 1u : 0u);
    }
}

// The area is 100 by 20 at the window's origin, so the expected positions are the same numbers as
// the pointer's. A press inside ties the pointer to the area until the release, wherever that
// happens.
TEST(MouseArea, ADragThatLeavesTheAreaKeepsReportingUntilRelease) {
    Harness<AppState, Message> h(
        {300, 300}, program_with([](const AppState&) {
            return Element(column(mouse_area(space(100, 20))
                                      .on_move([](Point p) {
                                          return Message(Pressed{std::to_string(int(p.x)) + "," +
                                                                 std::to_string(int(p.y))});
                                      })
                                      .on_release(Message(Pressed{"released"}))));
        }),
        options());
    h.move_cursor({200, 200}); // outside, nothing held: not reported
    EXPECT_TRUE(pressed(h).empty());
    h.move_cursor({10, 10});
    h.press();
    h.move_cursor({150, 60}); // outside now, but the press began inside
    h.release();
    h.move_cursor({160, 70}); // released: no longer reported
    // The first entry is a plain move over the area, reported before any button was down. The
    // release is reported although it came at (150, 60), outside the area, and the move after it
    // is not.
    EXPECT_EQ(pressed(h), (std::vector<std::string>{"10,10", "150,60", "released"}));
}

// Padding of 10 on each side leaves 180 px, from 10 to 190. The 20-wide content therefore starts
// at 10, at 10 + (180 - 20) / 2 = 90, or at 190 - 20 = 170.
TEST(Button, AlignsItsContentAndIsFoundById) {
    struct Case {
        Alignment align;
        float expected_x; // of the 20-wide content in a 200-wide button with 10 px padding
    };
    for (const Case& c :
         {Case{Alignment::Start, 10}, Case{Alignment::Center, 90}, Case{Alignment::End, 170}}) {
        SCOPED_TRACE(int(c.align));
        Alignment align = c.align;
        Harness<AppState, Message> h({300, 100}, program_with([align](const AppState&) {
                                         return Element(button(container(space(20, 10)).id("label"))
                                                            .id("menu-row")
                                                            .width(200)
                                                            .padding(Padding(5, 10))
                                                            .align_x(align)
                                                            .on_press(Message(Pressed{"row"})));
                                     }),
                                     options());
        DumpNode d = h.dump();
        ASSERT_NE(d.find_id("menu-row"), nullptr);
        EXPECT_FLOAT_EQ(d.find_id("label")->bounds.x, c.expected_x);
        // The centre is at x 100, which the content covers only when centred; in the other two
        // cases the click lands on the bare button and must work just the same.
        h.click(d.find_id("menu-row")->bounds.center());
        EXPECT_EQ(pressed(h), std::vector<std::string>{"row"});
    }
}
