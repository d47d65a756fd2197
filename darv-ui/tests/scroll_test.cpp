/*
 * Drives scrollable views through a test harness and checks where they end up. Input reaches the
 * view as wheel turns, clicks, auto-scroll gestures or operations addressed to the id "list". The
 * view answers with Scrolled messages, which the helpers filter out of the harness's growing
 * message log, so the last one is the current position. An operation needs a render after it
 * before its report can be read, and helpers that take the last report need at least one to exist.
 */
#include "support/test_app.h"

#include <gtest/gtest.h>

using namespace darv::ui;
using namespace darv::ui::testing;

namespace {

// Twenty rows of 50 px by 600 px make content of 600 x 1000 in a 300 x 200 view, so offsets run
// from 0 to 300 across and from 0 to 800 down. The expected numbers in the tests follow from these
// sizes.
Program<AppState, Message> list_program(Alignment anchor_x = Alignment::Start) {
    return program_with([anchor_x](const AppState&) {
        Column rows;
        for (int i = 0; i < 20; ++i)
            rows.push(container(text("row " + std::to_string(i))).height(50).width(600));
        return Element(scrollable(std::move(rows))
                           .id("list")
                           .direction(ScrollDirection::Both)
                           .horizontal_scrollbar(Scrollbar{6, 3, 6, anchor_x})
                           .height(200)
                           .width(300)
                           .on_scroll([](const Viewport& v) { return Message(Scrolled{v}); }));
    });
}

// The list is rebuilt from the whole message log on each call, so its size counts all reports
// since the harness started, not those since the previous call.
std::vector<Viewport> reports(Harness<AppState, Message>& h) {
    std::vector<Viewport> out;
    for (const Message& m : h.messages())
        if (auto* s = std::get_if<Scrolled>(&m))
            out.push_back(s->viewport);
    return out;
}

// A 300 x 200 view of 600 x 1000 content whose auto-scroll marker is red with blue arrows.
Program<AppState, Message> marked_list_program(float content_height = 1000) {
    return program_with([content_height](const AppState&) {
        Element content = container(space()).width(600).height(content_height);
        return Element(scrollable(std::move(content))
                           .id("list")
                           .direction(ScrollDirection::Both)
                           .height(200)
                           .width(300)
                           .style([](const Theme& t, ScrollableStatus status) {
                               ScrollableStyle s = default_scrollable_style(t, status);
                               s.auto_scroll.background = Color::rgb8(255, 0, 0);
                               s.auto_scroll.icon = Color::rgb8(0, 0, 255);
                               return s;
                           })
                           .on_scroll([](const Viewport& v) { return Message(Scrolled{v}); }));
    });
}

// Pixels are stored row by row with four bytes each, so pixel (x, y) starts at byte (y * width +
// x) * 4. Alpha is dropped and the rest packed as 0xRRGGBB, which makes pure red 0xff0000.
// Coordinates are not checked against the picture's size.
std::uint32_t rgb_at(const Screenshot& s, int x, int y) {
    const std::uint8_t* p = &s.rgba[(std::size_t(y) * s.width + std::size_t(x)) * 4];
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

// The running state is read from the end of the node's dumped text, so this works for views
// without an on_scroll handler too. The tree must hold a node with the id "list".
bool auto_scrolling(Harness<AppState, Message>& h) {
    return h.dump().find_id("list")->text.ends_with(" auto-scroll");
}

// Rendering first lets a position changed by an operation or by passing time be reported. If
// nothing moved, the previous report is still the last one and still right.
Vector offset_of(Harness<AppState, Message>& h) {
    h.render();
    return reports(h).back().offset;
}

} // namespace

TEST(Scrollable, ReportsViewportOnFirstFrameScrollAndOperations) {
    Harness<AppState, Message> h({400, 400}, list_program(), options());
    h.render();
    ASSERT_EQ(reports(h).size(), 1u);
    EXPECT_EQ(reports(h)[0].offset, (Vector{0, 0}));
    EXPECT_EQ(reports(h)[0].content_bounds.height, 1000);
    EXPECT_EQ(reports(h)[0].bounds, (Rectangle{0, 0, 300, 200}));
    h.render(); // unchanged: no new report
    EXPECT_EQ(reports(h).size(), 1u);

    h.move_cursor({100, 100});
    // A negative delta moves the view down, and one line counts as 60 px. The 15 px that follow
    // are added to that, giving 75.
    h.scroll(ScrollDelta{ScrollDelta::Unit::Lines, 0, -1});
    EXPECT_EQ(reports(h).back().offset, (Vector{0, 60}));
    h.scroll(ScrollDelta{ScrollDelta::Unit::Pixels, 0, -15});
    EXPECT_EQ(reports(h).back().offset, (Vector{0, 75}));
    // Ten lines up would be 600 px, far more than the 75 available, so the offset stops at 0.
    h.scroll(ScrollDelta{ScrollDelta::Unit::Lines, 0, 10}); // clamped at the top
    EXPECT_EQ(reports(h).back().offset, (Vector{0, 0}));

    // An empty x leaves the horizontal position alone, so the operations here change y only.
    h.ui().apply(WidgetOperation::scroll_to("list", {std::nullopt, 500.0f}));
    h.render();
    EXPECT_EQ(reports(h).back().offset, (Vector{0, 500}));
    // Snapping takes a fraction of the scrollable distance, not of the content height: 1.0 gives
    // 1000 - 200 = 800.
    h.ui().apply(WidgetOperation::snap_to("list", {std::nullopt, 1.0f}));
    h.render();
    EXPECT_EQ(reports(h).back().offset, (Vector{0, 800}));
    EXPECT_FLOAT_EQ(*reports(h).back().relative_offset().y, 1.0f);
    h.ui().apply(WidgetOperation::scroll_by("list", {std::nullopt, -100.0f}));
    h.render();
    EXPECT_EQ(reports(h).back().offset, (Vector{0, 700}));
}

TEST(Scrollable, EndAnchorStartsAtTheFarEdgeAndResizeReports) {
    Harness<AppState, Message> h({400, 400}, list_program(Alignment::End), options());
    h.render();
    // Offsets are reported from the left edge even with an end anchor, so the far edge reads 600 -
    // 300 = 300.
    EXPECT_EQ(reports(h).back().offset.x, 300);
    h.resize({250, 400});
    h.render();
    EXPECT_EQ(reports(h).back().bounds.width, 250);
    // The narrower window cuts the view to 250 px. Staying at the far edge then means 600 - 250 =
    // 350, so the offset grows although nobody scrolled.
    EXPECT_EQ(reports(h).back().offset.x, 350);
}

TEST(Scrollable, ContentSeesTheCursorShiftedByTheOffset) {
    Harness<AppState, Message> h(
        {400, 400}, program_with([](const AppState&) {
            Column rows;
            for (int i = 0; i < 10; ++i)
                rows.push(button(text(std::to_string(i)))
                              .on_press(Message(Pressed{std::to_string(i)}))
                              .height(50));
            return Element(scrollable(std::move(rows)).id("list").height(100));
        }),
        options());
    h.ui().apply(WidgetOperation::scroll_to("list", {std::nullopt, 100.0f}));
    // At offset 100 a click at y = 10 falls on content y = 110, inside the third button, which
    // covers 100 to 150 and is labelled "2".
    h.click({10, 10});
    // Clicks below the scrollable do not reach rows scrolled under it.
    h.click({10, 150});
    std::vector<std::string> pressed;
    for (const Message& m : h.messages())
        if (auto* p = std::get_if<Pressed>(&m))
            pressed.push_back(p->what);
    // The second click would map to y = 250, the button "5", if the 100 px high view did not bound
    // it. One entry in the list proves that it was stopped.
    EXPECT_EQ(pressed, std::vector<std::string>{"2"});
}

TEST(Scrollable, OffsetsStayWithinTheContentOnBothAxes) {
    Harness<AppState, Message> h({400, 400}, list_program(), options());
    h.render();
    h.ui().apply(WidgetOperation::snap_to("list", {1.0f, 1.0f}));
    h.render();
    // The far corner is measured instead of written down, so the cases below hold for other list
    // sizes as long as both axes can scroll.
    Vector far = reports(h).back().offset;
    EXPECT_GT(far.x, 0);
    EXPECT_GT(far.y, 0);
    struct Case {
        std::string_view name;
        std::function<void()> act;
        Vector expected;
    };
    // The cases share one harness and run in order, each starting where the one before ended. The
    // last relies on this twice: the cursor is already over the list, and y is already 0.
    const Case cases[] = {
        {"beyond the end",
         [&] {
             h.ui().apply(WidgetOperation::scroll_to("list", {1e6f, 1e6f}));
         },
         far},
        {"before the start",
         [&] {
             h.ui().apply(WidgetOperation::scroll_to("list", {-50.0f, -50.0f}));
         },
         {0, 0}},
        {"scrolled by more than there is",
         [&] {
             h.ui().apply(WidgetOperation::scroll_by("list", {5000.0f, 5000.0f}));
         },
         far},
        {"wheel past the start on both axes",
         [&] {
             h.move_cursor({100, 100});
             h.scroll(ScrollDelta{ScrollDelta::Unit::Pixels, 5000, 5000});
         },
         {0, 0}},
        {"horizontal wheel past the end",
         [&] {
             h.scroll(ScrollDelta{ScrollDelta::Unit::Lines, -1000, 0});
         },
         {far.x, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        h.render();
        // The first case starts at the far corner already, so this check holds whether or not the
        // clamped operation yields a new report.
        EXPECT_EQ(reports(h).back().offset, c.expected);
    }
}

TEST(Scrollable, AMiddleClickAutoScrollsTowardsThePointerUntilTheNextPress) {
    Harness<AppState, Message> h({400, 400}, marked_list_program(), options());
    h.render();
    h.move_cursor({100, 100});
    // Press and release at the same point leave auto-scroll on, unlike a press that is dragged
    // before its release.
    h.click({100, 100}, MouseButton::Middle);
    ASSERT_TRUE(auto_scrolling(h)) << "a click leaves it running";

    // The marker sits where the click was: a round red badge with an arrow each way.
    Screenshot shot = h.render();
    EXPECT_EQ(rgb_at(shot, 110, 100), 0xff0000u) << "inside the badge, beside the arrows";
    EXPECT_EQ(rgb_at(shot, 100, 106), 0x0000ffu) << "the arrow down";
    EXPECT_EQ(rgb_at(shot, 93, 100), 0x0000ffu) << "the arrow left";
    EXPECT_NE(rgb_at(shot, 120, 100), 0xff0000u) << "outside the badge";

    // Within the dead zone nothing moves.
    h.move_cursor({104, 103});
    h.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(offset_of(h), (Vector{0, 0}));

    // 60 px below: the view runs down, faster than a crawl, and only down.
    h.move_cursor({100, 160});
    h.advance(std::chrono::milliseconds(500));
    Vector moved = offset_of(h);
    EXPECT_EQ(moved.x, 0);
    // Over half a second these bounds mean an average speed between 200 and 800 px per second. The
    // upper one is well below the 800 px limit of the content, so clamping cannot hide a view that
    // runs too fast.
    EXPECT_GT(moved.y, 100);
    EXPECT_LT(moved.y, 400);

    // Any press ends it, and the view stays where it got to.
    h.press();
    h.release();
    EXPECT_FALSE(auto_scrolling(h));
    h.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(offset_of(h), moved);
    EXPECT_NE(rgb_at(h.render(), 110, 100), 0xff0000u) << "the marker is gone";
}

TEST(Scrollable, AutoScrollHeldAndDraggedEndsOnReleaseAndEscapeEndsAClick) {
    Harness<AppState, Message> h({400, 400}, marked_list_program(), options());
    h.render();
    h.move_cursor({150, 100});
    h.press(MouseButton::Middle);
    h.move_cursor({100, 100}); // 50 px to the left, at the left edge already
    h.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(offset_of(h), (Vector{0, 0})) << "clamped at the start edge";
    // The pull is measured from where the button went down, (150, 100), not from the previous
    // position: this is 60 px straight up.
    h.move_cursor({150, 40});
    h.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(offset_of(h), (Vector{0, 0})) << "clamped at the top";
    // Now 70 px to the right of the press point, the one direction tried here in which the view
    // has room to move.
    h.move_cursor({220, 100});
    h.advance(std::chrono::milliseconds(200));
    EXPECT_GT(offset_of(h).x, 0);
    h.release(MouseButton::Middle);
    EXPECT_FALSE(auto_scrolling(h)) << "a dragged press ends with its release";

    // A second round in the same harness shows that the ended drag leaves nothing behind that
    // stops a plain click from starting auto-scroll.
    h.click({150, 100}, MouseButton::Middle);
    ASSERT_TRUE(auto_scrolling(h));
    h.key(Key::named(NamedKey::Escape));
    EXPECT_FALSE(auto_scrolling(h));
}

TEST(Scrollable, ContentThatFitsNeverAutoScrolls) {
    // Content of 100 x 100 in a 300 x 200 view leaves no distance to scroll on either axis. There
    // is no on_scroll handler, so the outcome is read from the dump.
    Harness<AppState, Message> h({400, 400}, program_with([](const AppState&) {
                                     return Element(scrollable(container(space()).width(100).height(100))
                                                        .id("list")
                                                        .height(200)
                                                        .width(300));
                                 }),
                                 options());
    h.render();
    h.click({100, 100}, MouseButton::Middle);
    EXPECT_FALSE(auto_scrolling(h));
}
