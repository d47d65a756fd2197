/*
 * Renders small views and checks the pixels, and drives canvases, tooltips, hover layers and rich
 * text with input to check messages, dumps and timing. Most tests build a Harness around a view
 * function, act on it, then compare single pixels or dump nodes with values worked out from the
 * sizes in the view. Pixels are counted in device units while pointer positions and dump bounds
 * are logical, which matters once the scale is not 1. Two canvas programs defined here supply the
 * stateful cases: one counts presses, the other keeps asking for a later redraw.
 */
#include "support/test_app.h"

#include <darv/ui/renderer.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace darv::ui;
using namespace darv::ui::testing;

namespace {

// Returns a pointer to the four bytes of one pixel in red, green, blue, alpha order. In a frame
// 200 wide, (50, 30) starts at byte (30 * 200 + 50) * 4 = 24200. The pointer refers into the
// screenshot, which has to outlive it, and x and y must lie inside the frame because nothing
// checks them.
const std::uint8_t* pixel(const Screenshot& s, int x, int y) {
    return &s.rgba[(std::size_t(y) * s.width + std::size_t(x)) * 4];
}

// Black and filling its whole view box, so a blue pixel can only come from the tint, and any point
// inside the icon will do for the check.
const char* icon = "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' "
                   "viewBox='0 0 24 24'><rect x='0' y='0' width='24' height='24' "
                   "fill='black'/></svg>";

// The int is the number of presses. It is handed to each call rather than stored in the Marks
// object: update raises it, and draw turns it into one square per press.
class Marks : public CanvasProgramFor<int> {
public:
    Geometry draw(const int& presses, Rectangle, const Cursor&) const override {
        Geometry g;
        // Squares are 8 wide at steps of 10, so three presses give squares at x = 0, 10 and 20. No
        // press gives an empty geometry.
        for (int i = 0; i < presses; ++i)
            g.push_back(shape::FillRect{{float(i) * 10, 0, 8, 8}, Color::hex(0x00ff00)});
        return g;
    }
    std::optional<CanvasAction> update(int& presses, const Event& e, Rectangle bounds,
                                       const Cursor& cursor) override {
        if (is_left_press(e) && cursor.is_over(bounds)) {
            ++presses;
            // Capturing keeps the press from the mouse area stacked beneath, so a click on the
            // canvas gives "canvas" without a "below".
            return CanvasAction::publish(Message(Pressed{"canvas"})).and_capture();
        }
        return std::nullopt;
    }
    Interaction mouse_interaction(const int&, Rectangle bounds,
                                  const Cursor& cursor) const override {
        return cursor.is_over(bounds) ? Interaction::Text : Interaction::None;
    }
};

} // namespace

TEST(Renderer, RoundQuadsSoftShadowsAndTintedSvg) {
    Harness<AppState, Message> h(
        {200, 100}, program_with([](const AppState&) {
            ContainerStyle pill{std::nullopt, Color::hex(0xff0000), Border{{}, 0, Radius(999)},
                                Shadow{Color::black.with_alpha(0.5f), {0, 4}, 8}};
            return Element(
                row(container(space(80, 40)).style(pill), svg(SvgHandle::from_memory(icon))
                                                              .width(24)
                                                              .height(24)
                                                              .color(Color::hex(0x0000ff)))
                    .spacing(20)
                    .padding(10));
        }),
        options());
    // The pill covers (10, 10) to (90, 50), so its radius becomes 20. The point (11, 11) is about
    // 27 from the corner circle's centre at (30, 30) and so outside it, and (50, 53) is just below
    // the bottom edge. The icon starts at x = 10 + 80 + 20 = 110, which puts (122, 22) inside it.
    Screenshot s = h.render();
    // Radius 999 clamps to half the short side: the pill's corner is background, its middle red.
    EXPECT_EQ(pixel(s, 50, 30)[0], 255);
    EXPECT_EQ(pixel(s, 50, 30)[2], 0);
    EXPECT_GT(pixel(s, 11, 11)[0], 200); // white background, slightly shadowed at most
    EXPECT_GT(pixel(s, 11, 11)[1], 150);
    // The shadow darkens below the pill.
    EXPECT_LT(pixel(s, 50, 53)[1], 250);
    // The icon is drawn in its tint.
    const std::uint8_t* p = pixel(s, 122, 22);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[0], 0);
    auto path = std::filesystem::temp_directory_path() / "darv-ui-render-test.png";
    // An assertion that stops the test, because file_size throws when the file does not exist.
    ASSERT_TRUE(h.save_png(path).has_value());
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    std::filesystem::remove(path);
}

TEST(Canvas, ProgramStateUpdatesPublishesCapturesAndSetsTheCursor) {
    Harness<AppState, Message> h({200, 100}, program_with([](const AppState&) {
                                     return Element(
                                         stack(mouse_area(space(Length::fill(), Length::fill()))
                                                   .on_press(Message(Pressed{"below"})),
                                               canvas(Marks()).width(100).height(50)));
                                 }),
                                 options());
    h.click({5, 5});
    h.click({5, 5});
    h.click({150, 80}); // outside the canvas: the layer beneath gets it
    std::vector<std::string> got;
    for (const Message& m : h.messages())
        got.push_back(std::get<Pressed>(m).what);
    EXPECT_EQ(got, (std::vector<std::string>{"canvas", "canvas", "below"}));
    // Two shapes for two presses: the count outlived the views built between the clicks, and the
    // click outside left it alone.
    EXPECT_EQ(h.dump().find_kind("canvas")->text, "2 shapes");
    // The last click left the pointer outside the canvas, where the program asks for no special
    // cursor.
    h.move_cursor({5, 5});
    EXPECT_EQ(h.ui().mouse_interaction(), Interaction::Text);
}

TEST(Tooltip, ShownOnHoverAboveEverythingAndKeptInsideTheWindow) {
    Harness<AppState, Message> h(
        {300, 100}, program_with([](const AppState&) {
            // The space pushes the anchor to the right edge, at x from 280 to 300. A tip placed to
            // its right with the gap of 4 would start at 304, outside the window, so it has to be
            // moved to pass the bounds checks.
            return Element(row(horizontal_space(),
                               tooltip(container(text("?")).width(20).height(20).id("anchor"),
                                       text("A long explanation"), TooltipPosition::Right)
                                   .gap(4)
                                   .padding(6)));
        }),
        options());
    EXPECT_EQ(h.dump().find_kind("tooltip_overlay"), nullptr);
    h.move_cursor({290, 10});
    DumpNode d = h.dump();
    const DumpNode* tip = d.find_kind("tooltip_overlay");
    ASSERT_NE(tip, nullptr);
    EXPECT_LE(tip->bounds.right(), 300.0f);
    EXPECT_GE(tip->bounds.x, 0.0f);
    EXPECT_NE(tip->find_text("A long explanation"), nullptr);
}

TEST(HoverLayer, TopIsLiveOnlyWhileTheBaseIsHovered) {
    Harness<AppState, Message> h(
        {300, 300}, program_with([](const AppState&) {
            return Element(column(
                hover(container(space(100, 100)).id("card"),
                      button(text("x")).on_press(Message(Pressed{"top"})).width(30).height(30)),
                space(100, 100)));
        }),
        options());
    // Starts in the space under the card, so the layer is not hovered before the click.
    h.move_cursor({50, 150});
    h.click({10, 10}); // the click moves the pointer onto the card first: the top is live
    h.move_cursor({50, 150});
    EXPECT_EQ(h.messages().size(), 1u);
    h.press(); // pointer away from the card: the top is gone
    h.release();
    EXPECT_EQ(h.messages().size(), 1u);
}

TEST(RichText, SpanWithAMessagePublishesItWhenPressed) {
    Harness<AppState, Message> h({400, 100}, program_with([](const AppState&) {
                                     return Element(
                                         rich_text({Span("Read the "),
                                                    Span("licence")
                                                        .with_underline(true)
                                                        .with_color(Color::hex(0x2060c0))
                                                        .with_link(Message(Pressed{"licence"})),
                                                    Span(" now.")})
                                             .size(20));
                                 }),
                                 options());
    DumpNode d = h.dump();
    // The dump joins the spans into one string, so the search needs the whole sentence.
    ASSERT_NE(d.find_text("Read the licence now."), nullptr);
    h.click({3, 10}); // "R": a plain span
    EXPECT_TRUE(h.messages().empty());
    h.click({100, 10}); // inside "licence"
    // Stops the test on a wrong count, since the next line reads the first element.
    ASSERT_EQ(h.messages().size(), 1u);
    EXPECT_EQ(std::get<Pressed>(h.messages()[0]).what, "licence");
}

TEST(Text, DumpShowsTheResolvedFaceAndFallsBackByCharacter) {
    Harness<AppState, Message> h(
        {400, 100}, program_with([](const AppState&) {
            return Element(
                column(text("Scenes").weight(Weight::Semibold).color(Color::hex(0x2b2822)),
                       text("مناظر")));
        }),
        options());
    DumpNode d = h.dump();
    // The font field names the face actually chosen, not the one asked for. The checks look for
    // parts of the name: the family and the weight for the Latin text, and a different family for
    // the text in Arabic script.
    EXPECT_NE(d.find_text("Scenes")->font.find("Inter"), std::string::npos);
    EXPECT_NE(d.find_text("Scenes")->font.find("Semi"), std::string::npos);
    EXPECT_NE(d.find_text("مناظر")->font.find("Gulzar"), std::string::npos);
    EXPECT_EQ(d.find_text("Scenes")->colors[0].second, Color::hex(0x2b2822));
}

namespace {

// A caret that blinks by asking for a redraw at the next half second.
class Blink : public CanvasProgramFor<int> {
public:
    // The counter is shared because the program object is handed over to the view, and the test
    // still has to read the count from outside.
    explicit Blink(std::shared_ptr<int> draws) : m_draws(std::move(draws)) {}
    Geometry draw(const int&, Rectangle, const Cursor&) const override {
        // Allowed in a const method because only the pointer is const here, not the int it points
        // to.
        ++*m_draws;
        return {};
    }
    std::optional<CanvasAction> update(int&, const Event& e, Rectangle, const Cursor&) override {
        if (auto* r = std::get_if<RedrawRequested>(&e)) {
            CanvasAction a;
            // Each redraw asks for the next one, counted from its own instant, so the chain goes
            // on for as long as the requests are honoured.
            a.redraw_at = r->now + std::chrono::milliseconds(500);
            return a;
        }
        return std::nullopt;
    }

private:
    std::shared_ptr<int> m_draws;
};

} // namespace

TEST(Canvas, RedrawAtAFutureInstantWakesTheLoopThen) {
    auto draws = std::make_shared<int>(0);
    Harness<AppState, Message> h({100, 100}, program_with([draws](const AppState&) {
                                     return Element(canvas(Blink(draws)).width(10).height(10));
                                 }),
                                 options());
    h.render();
    // Taken as a baseline, so the test does not depend on how often the first frame calls draw.
    int first = *draws;
    h.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(*draws, first);
    // The clock now stands at 400 + 1700 = 2100 ms, short of the next redraw at 2500. Getting four
    // draws requires advance to stop at each due instant, because each request is only made by the
    // redraw before it.
    h.advance(std::chrono::milliseconds(1700)); // due at 0.5, 1.0, 1.5 and 2.0 s
    EXPECT_EQ(*draws, first + 4);
}

TEST(Renderer, HiDpiFramesAreScaledFromLogicalPixels) {
    HarnessOptions o = options();
    o.scale = 2;
    Harness<AppState, Message> h(
        {50, 20}, program_with([](const AppState&) {
            return Element(container(space(10, 10))
                               .padding(5)
                               .style(ContainerStyle{std::nullopt, Color::hex(0x000000), {}, {}}));
        }),
        o);
    // The box is 10 plus 5 of padding on each side, so 20 logical and 40 device pixels wide.
    // Column 39 is therefore inside it and column 41 outside.
    Screenshot s = h.render();
    EXPECT_EQ(s.width, 100u);
    EXPECT_EQ(s.height, 40u);
    EXPECT_EQ(pixel(s, 39, 39)[0], 0);   // inside the 20 × 20 logical box
    EXPECT_EQ(pixel(s, 41, 10)[0], 255); // beyond it
    // Dump bounds stay in logical units whatever the scale.
    EXPECT_EQ(h.dump().find_kind("container")->bounds, (Rectangle{0, 0, 20, 20}));
}

TEST(Container, ClipFollowsTheRoundedCornersOfItsStyle) {
    Harness<AppState, Message> h({100, 100}, program_with([](const AppState&) {
                                     ContainerStyle sheet;
                                     sheet.border.radius = Radius(30);
                                     ContainerStyle red{std::nullopt, Color::hex(0xff0000), {}, {}};
                                     return Element(container(container(space(100, 100)).style(red))
                                                        .style(sheet)
                                                        .clip(true)
                                                        .width(100)
                                                        .height(100));
                                 }),
                                 options());
    // The green channel tells the two apart, being 255 in white and 0 in red, while the red
    // channel is 255 in both. The point (2, 2) is about 40 from the corner circle's centre at (30,
    // 30), beyond the radius of 30. Along the top edge the rounding ends at x = 30, so (50, 2) is
    // not clipped.
    Screenshot s = h.render();
    EXPECT_EQ(pixel(s, 2, 2)[1], 255); // the corner shows the white window, not the red child
    EXPECT_EQ(pixel(s, 50, 50)[1], 0); // the middle is the child's
    EXPECT_EQ(pixel(s, 50, 2)[1], 0);  // an edge's middle is inside the round box
}

TEST(Shell, TheFirstInputMethodRequestOfAnEventIsKept) {
    FakeClipboard clipboard;
    Shell shell(clipboard, Instant{});
    shell.request_input_method({{10, 20, 1, 16}, std::nullopt, InputPurpose::Secure});
    // Differs from the first request in both caret and purpose, so a request that replaced or
    // partly overwrote the first would show up in the checks.
    shell.request_input_method({{300, 20, 1, 16}, std::nullopt});
    ASSERT_TRUE(shell.input_method().has_value());
    EXPECT_EQ(shell.input_method()->caret.x, 10);
    EXPECT_EQ(shell.input_method()->purpose, InputPurpose::Secure);
}

// The gap between the two letters holds no ink unless the run is struck through or has a
// background; a background fills the run's whole line box, a strike only a thin band of it.
TEST(RichText, StrikeThroughAndBackgroundsAreDrawnAcrossTheRun) {
    struct Case {
        std::string_view name;
        bool struck;
        std::optional<Color> background;
        // Bounds on the inked pixels in a single column, given as ranges so that the exact line
        // height and strike thickness are left open.
        int min_inked_rows, max_inked_rows;
    };
    const Case cases[] = {
        {"plain", false, std::nullopt, 0, 0},
        {"struck", true, std::nullopt, 1, 4},
        {"background", false, Color::hex(0x00c000), 12, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda refers to c by reference, which holds because the harness ends with the same
        // pass of the loop.
        Harness<AppState, Message> h({300, 60}, program_with([&](const AppState&) {
                                         return Element(
                                             rich_text({Span("I          I")
                                                            .with_color(Color::black)
                                                            .with_background(c.background)
                                                            .with_strikethrough(c.struck)})
                                                 .size(20));
                                     }),
                                     options());
        const Screenshot s = h.render();
        const DumpNode d = h.dump();
        const DumpNode* text = d.find_kind("rich_text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->struck_text, c.struck ? "I          I" : "");
        // A column halfway along the run, well clear of both letters.
        const int x = int(text->bounds.x + text->bounds.width / 2);
        int inked = 0;
        for (int y = 0; y < int(s.height); ++y) {
            const std::uint8_t* p = pixel(s, x, y);
            // One dark channel is enough: the green background has red and blue at 0, and a black
            // strike has all three low. White and very faint edge pixels do not count, nor do
            // fully transparent ones.
            if (p[3] > 0 && (p[0] < 200 || p[1] < 200 || p[2] < 200))
                ++inked;
        }
        EXPECT_GE(inked, c.min_inked_rows);
        EXPECT_LE(inked, c.max_inked_rows);
    }
}
