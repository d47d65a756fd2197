/*
 * Feeds hand-made mouse events to overlay_event and checks what it returns, then checks the
 * pointer shape and the shapes from draw_overlay, all without a window. Each test fills a
 * PageOverlay describing one page and keeps a PageOverlayState beside it, which carries the click
 * series and the held press from one call to the next. Order therefore matters: a drag is reported
 * only after a press made with the same state. Cursor positions are window pixels, while marker,
 * caret and reported positions are points on the page.
 */
#include "pages/page_overlay.h"

#include <gtest/gtest.h>

#include <chrono>

namespace darv::app::pages {
namespace {

using namespace std::chrono_literals;

const ui::Rectangle page_bounds{100, 50, 816, 1056}; // Letter at 4/3 pixels per point
// Pixels per point, 4/3. Tests multiply a point position by it to get the pixel to press.
constexpr float s = 96.0f / 72.0f;

PageOverlay overlay_on(std::uint64_t page) {
    PageOverlay o;
    o.page = page;
    o.scale = s;
    return o;
}

// Takes pixels from the page's corner and adds the page origin, since overlay_event gets the
// cursor in window coordinates: (200, 300) becomes (300, 350).
ui::Cursor at_pixel(float x, float y) {
    return ui::Cursor::at({page_bounds.x + x, page_bounds.y + y});
}

// The caller supplies the time, so the limits between clicks are tested to the millisecond without
// waiting.
std::optional<OverlayEvent> press(const PageOverlay& o, PageOverlayState& state, ui::Instant t,
                                  ui::Cursor cursor) {
    return overlay_event(o, state, ui::ButtonPressed{ui::MouseButton::Left, t}, page_bounds,
                         cursor);
}

// Gives 0 both for no event and for another kind, such as a marker press; a real page press counts
// from 1.
int press_count(const std::optional<OverlayEvent>& e) {
    const PagePressed* p = e ? std::get_if<PagePressed>(&*e) : nullptr;
    return p ? p->count : 0;
}

TEST(PageOverlay, PressesFormSeriesOfOneTwoAndThree) {
    struct Step {
        // Both the delay and the shift are relative to the press before, and the loop adds them
        // up.
        ui::Duration after;
        float dx;
        int count;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Both limits are exclusive: 449 ms and 4.9 pixels continue a series, 450 ms or 5 pixels start
    // a new one. A fourth quick press wraps round to 1.
    const Case cases[] = {
        {"four quick presses at one spot", {{0ms, 0, 1}, {100ms, 0, 2}, {100ms, 0, 3}, {100ms, 0, 1}}},
        {"449 ms apart but 5 pixels apart", {{0ms, 0, 1}, {449ms, 5, 1}}},
        {"449 ms apart and 4.9 pixels apart", {{0ms, 0, 1}, {449ms, 4.9f, 2}}},
        {"450 ms apart", {{0ms, 0, 1}, {450ms, 0, 1}}},
        {"a slow third press starts again", {{0ms, 0, 1}, {200ms, 0, 2}, {600ms, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageOverlay o = overlay_on(2);
        // A new state for each case, or the last press of one case could count towards the next.
        PageOverlayState state;
        ui::Instant t{};
        float x = 200;
        for (const Step& step : c.steps) {
            t += step.after;
            x += step.dx;
            std::optional<OverlayEvent> e = press(o, state, t, at_pixel(x, 300));
            EXPECT_EQ(press_count(e), step.count);
            // The button goes up between presses, as in real clicks; the release ends the press
            // but must leave the series count alone.
            overlay_event(o, state, ui::ButtonReleased{}, page_bounds, at_pixel(x, 300));
        }
    }
}

TEST(PageOverlay, APressReportsItsPageAndPointInPoints) {
    PageOverlay o = overlay_on(4);
    PageOverlayState state;
    std::optional<OverlayEvent> e = press(o, state, ui::Instant{}, at_pixel(4 * s, 8 * s));
    ASSERT_TRUE(e);
    const PagePressed& p = std::get<PagePressed>(*e);
    EXPECT_EQ(p.page, 4u);
    EXPECT_NEAR(p.point.x, 4, 1e-4);
    EXPECT_NEAR(p.point.y, 8, 1e-4);
    // Outside the page nothing is pressed.
    EXPECT_FALSE(press(o, state, ui::Instant{}, ui::Cursor::at({10, 10})));
}

// At 50 ms and 2 pixels apart, these presses would be a double click if they shared one state.
TEST(PageOverlay, ClicksOnTwoPagesAreTwoSingleClicks) {
    PageOverlay first = overlay_on(0);
    PageOverlay second = overlay_on(1);
    PageOverlayState first_state, second_state; // each canvas keeps its own series
    ui::Instant t{};
    EXPECT_EQ(press_count(press(first, first_state, t, at_pixel(10, 1050))), 1);
    EXPECT_EQ(press_count(press(second, second_state, t + 50ms, at_pixel(10, 1052))), 1);
}

TEST(PageOverlay, DragsFollowThePressUntilAnyReleaseOrLossOfFocus) {
    PageOverlay o = overlay_on(3);
    PageOverlayState state;
    EXPECT_FALSE(overlay_event(o, state, ui::CursorMoved{}, page_bounds, at_pixel(10, 10)))
        << "no press, no drag";
    press(o, state, ui::Instant{}, at_pixel(10, 10));

    // Past the bottom edge the point is still reported against the pressed page.
    std::optional<OverlayEvent> e =
        overlay_event(o, state, ui::CursorMoved{}, page_bounds, at_pixel(10, 1200));
    ASSERT_TRUE(e);
    const PageDragged& d = std::get<PageDragged>(*e);
    EXPECT_EQ(d.page, 3u);
    // 1200 pixels down is 900 points, beyond the 792 of a Letter page: the point is not clamped to
    // the page.
    EXPECT_GT(d.point.y, 792);

    // A release anywhere, even outside every page, ends the press.
    overlay_event(o, state, ui::ButtonReleased{}, page_bounds, ui::Cursor::at({-500, -500}));
    EXPECT_FALSE(overlay_event(o, state, ui::CursorMoved{}, page_bounds, at_pixel(10, 20)));

    press(o, state, ui::Instant{} + 10s, at_pixel(10, 10));
    // The cursor has no position here, so the press has to end without one.
    overlay_event(o, state, ui::WindowUnfocused{}, page_bounds, ui::Cursor::unavailable());
    EXPECT_FALSE(overlay_event(o, state, ui::CursorMoved{}, page_bounds, at_pixel(10, 20)))
        << "a release lost with the focus never keeps selecting";
}

TEST(PageOverlay, MarkersTakePressesNearThemAndShowTheHand) {
    PageOverlay o = overlay_on(0);
    o.notes.push_back({50, 100, 7});
    o.comments.push_back({580, 100, 9});
    // In order: id, number of versions, version in use, x and y in points, right-to-left. The
    // press reports the id, 11.
    o.alternates.push_back({11, 3, 0, 560, 200, false});
    PageOverlayState state;

    auto pressed_at = [&](float x, float y) { return press(o, state, ui::Instant{}, at_pixel(x * s, y * s)); };
    EXPECT_EQ(pressed_at(53, 100), OverlayEvent(NoteMarkerPressed{7}));
    EXPECT_EQ(state.click_count, 0) << "a marker press starts no series";
    // With no press held, moving the mouse after a marker press does not drag out a selection.
    EXPECT_FALSE(state.pressed);
    EXPECT_EQ(pressed_at(580 + 9, 100 - 9), OverlayEvent(CommentMarkerPressed{9}));
    // This marker's area is wider than it is tall: the press lands 9.5 points to the side but only
    // 5.9 down.
    EXPECT_EQ(pressed_at(560 + 9.5f, 200 + 5.9f), OverlayEvent(AlternatesMarkerPressed{11}));

    // 8.5 points from the note: a click, though the hand already shows there.
    EXPECT_EQ(press_count(pressed_at(58.5f, 100)), 1);
    // The hand's area reaches further than the press area, so the pointer can show a hand where a
    // press still places an ordinary click.
    EXPECT_EQ(overlay_interaction(o, page_bounds, at_pixel(58.5f * s, 100 * s)),
              ui::Interaction::Pointer);
    EXPECT_EQ(overlay_interaction(o, page_bounds, at_pixel(300, 300)), ui::Interaction::Text);
    // The window's corner lies outside the page, which starts at (100, 50).
    EXPECT_EQ(overlay_interaction(o, page_bounds, ui::Cursor::at({0, 0})),
              ui::Interaction::None);
}

TEST(PageOverlay, DrawsNothingForAnEmptyPage) {
    EXPECT_TRUE(draw_overlay(overlay_on(0)).empty());
}

TEST(PageOverlay, AlternatesShowAtMostFiveDotsWithTheOneInUseFilled) {
    auto dots = [](std::uint64_t versions, std::uint64_t in_use, bool rtl) {
        // At scale 1 the circle centres come out in points and can be compared directly with the
        // marker's x of 100.
        PageOverlay o = overlay_on(0);
        o.scale = 1;
        o.alternates.push_back({1, versions, in_use, 100, 50, rtl});
        std::vector<std::pair<float, bool>> out;
        for (const ui::Shape& shape : draw_overlay(o))
            if (auto* c = std::get_if<ui::shape::Circle>(&shape))
                out.push_back({c->center.x, c->fill});
        return out;
    };
    auto seven = dots(7, 6, false);
    ASSERT_EQ(seven.size(), 5u);
    // Version 6 is beyond the fifth dot, yet the one in use must still show, so the last dot is
    // filled. The five span 90 to 110 around the marker, 5 apart.
    EXPECT_TRUE(seven[4].second);
    EXPECT_FLOAT_EQ(seven[0].first, 90);
    EXPECT_FLOAT_EQ(seven[4].first, 110);
    auto rtl = dots(3, 0, true);
    ASSERT_EQ(rtl.size(), 3u);
    EXPECT_TRUE(rtl[0].second);
    EXPECT_FLOAT_EQ(rtl[0].first, 105) << "version 0 is the rightmost in a right-to-left line";
}

TEST(PageOverlay, TheCaretTakesTheInkOfAColouredPage) {
    PageOverlay o = overlay_on(0);
    o.caret_here = true;
    o.caret_x = 100;
    o.caret_top = 10;
    o.caret_bottom = 22;
    ui::Geometry plain = draw_overlay(o);
    ASSERT_EQ(plain.size(), 1u);
    const auto& caret = std::get<ui::shape::FillRect>(plain[0]);
    // 100 points is 133.33 pixels, rounded to 133; starting one pixel to the left, the 2-pixel bar
    // covers 132 to 134 with sharp edges.
    EXPECT_FLOAT_EQ(caret.rect.x, std::round(100 * s) - 1);
    EXPECT_FLOAT_EQ(caret.rect.width, 2);
    EXPECT_FLOAT_EQ(caret.rect.height, 12 * s);
    // No ink is set yet, so this is the default caret colour.
    EXPECT_EQ(caret.color, (ui::Color{0.12f, 0.11f, 0.10f, 1.0f}));

    o.ink = ui::Color::rgb8(230, 225, 211);
    EXPECT_EQ(std::get<ui::shape::FillRect>(draw_overlay(o)[0]).color, *o.ink);
}

} // namespace
} // namespace darv::app::pages
