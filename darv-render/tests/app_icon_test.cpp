#include "support/fixtures.h"

#include <darv/render/app_icon.h>

#include <gtest/gtest.h>

namespace darv::render {
namespace {

using testing::pixel;
using Pixel = std::array<std::uint8_t, 4>;

TEST(AppIcon, DarkRoundedSquareWithAmberName) {
    BandImage icon = render_app_icon(testing::typesetter(), 64);
    ASSERT_EQ(icon.width, 64u);
    ASSERT_EQ(icon.height, 64u);
    const Pixel clear{0, 0, 0, 0};
    const Pixel square{19, 24, 35, 255};
    EXPECT_EQ(pixel(icon, 0, 0), clear);
    EXPECT_EQ(pixel(icon, 5, 32), clear);  // left of the square (it starts at 6.25)
    EXPECT_EQ(pixel(icon, 58, 32), clear); // right of it (it ends at 57.75)
    EXPECT_EQ(pixel(icon, 7, 7), clear);   // cut off by the rounded corner
    EXPECT_EQ(pixel(icon, 8, 32), square);
    EXPECT_EQ(pixel(icon, 32, 8), square);

    int amber = 0;
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            if (pixel(icon, x, y) == Pixel{242, 169, 0, 255})
                ++amber;
    EXPECT_GT(amber, 20);
}

TEST(AppIcon, ScalesWithItsSize) {
    BandImage big = render_app_icon(testing::typesetter(), 128);
    ASSERT_EQ(big.width, 128u);
    EXPECT_EQ(pixel(big, 11, 64), (Pixel{0, 0, 0, 0})); // square starts at 12.5
    EXPECT_EQ(pixel(big, 14, 64), (Pixel{19, 24, 35, 255}));
    EXPECT_EQ(pixel(big, 15, 15), (Pixel{0, 0, 0, 0}));
}

} // namespace
} // namespace darv::render
