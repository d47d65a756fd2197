/*
 * Checks that resolving lengths within limits and fitting padding into a size stay within bounds
 * for NaN, unbounded and zero input.
 */
#include <darv/ui/layout.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace darv::ui;

TEST(Limits, ResolvesLengthsAndSurvivesNaN) {
    Limits l({0, 0}, {100, 50});
    EXPECT_EQ(l.resolve(Length::fill(), Length::shrink(), {10, 10}), (Size{100, 10}));
    EXPECT_EQ(l.resolve(Length::fixed(300), Length::fixed(20), {0, 0}), (Size{100, 20}));
    Limits nan({NAN, NAN}, {NAN, 40});
    EXPECT_EQ(nan.resolve(Length::fill(), Length::fill(), {NAN, NAN}), (Size{0, 40}));
    EXPECT_EQ(l.resolve(Length::fixed(NAN), Length::shrink(), {NAN, 5}), (Size{0, 5}));
    // Without a bound there is nothing to fill, so the content size is used.
    Limits open({0, 0}, {unbounded, unbounded});
    EXPECT_EQ(open.resolve(Length::fill(), Length::fill(), {7, 8}), (Size{7, 8}));
}

TEST(Padding, NeverExceedsTheAvailableSpace) {
    Padding p(10, 30);
    // The horizontal 60 is cut to 40, while the vertical 20 fits.
    Padding fitted = p.fit({40, 100});
    EXPECT_FLOAT_EQ(fitted.left + fitted.right, 40);
    EXPECT_FLOAT_EQ(fitted.top, 10);
    Padding zero = p.fit({0, 0});
    EXPECT_EQ(zero.horizontal(), 0);
    EXPECT_EQ(zero.vertical(), 0);
}
