#include <darv/render/cairo_handle.h>
#include <darv/render/pixels.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace darv::render {
namespace {

// Paints one pixel per channel through cairo and reads the converted bytes back.
TEST(Pixels, CairoArgbBecomesPremultipliedRgba) {
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 1));
    CairoPtr cr(cairo_create(surface.get()));
    const double colours[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0.5}};
    for (int x = 0; x < 4; ++x) {
        cairo_set_source_rgba(cr.get(), colours[x][0], colours[x][1], colours[x][2], colours[x][3]);
        cairo_rectangle(cr.get(), x, 0, 1, 1);
        cairo_fill(cr.get());
    }
    cairo_surface_flush(surface.get());
    std::uint8_t* data = cairo_image_surface_get_data(surface.get());
    argb32_to_rgba(data, 4);

    const std::uint8_t expected[4][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {128, 128, 128, 128}};
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(x);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(data[x * 4 + c], expected[x][c], 1) << "channel " << c;
    }
}

// Long rows go through the wide path, whose tail of fewer than eight pixels is done one by one:
// every pixel of every length must come out swapped, and nothing past the end touched.
TEST(Pixels, EveryPixelOfALongRowIsConverted) {
    for (std::size_t count : {7u, 8u, 9u, 37u, 1632u}) {
        SCOPED_TRACE(count);
        std::vector<std::uint8_t> bytes(count * 4 + 4);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 37 + 11);
        const std::vector<std::uint8_t> before = bytes;
        argb32_to_rgba(bytes.data(), count);
        for (std::size_t p = 0; p < count; ++p) {
            const std::uint8_t* was = before.data() + p * 4;
            const std::uint8_t* now = bytes.data() + p * 4;
            ASSERT_EQ(now[0], was[2]) << "pixel " << p;
            ASSERT_EQ(now[1], was[1]) << "pixel " << p;
            ASSERT_EQ(now[2], was[0]) << "pixel " << p;
            ASSERT_EQ(now[3], was[3]) << "pixel " << p;
        }
        EXPECT_TRUE(std::equal(bytes.end() - 4, bytes.end(), before.end() - 4));
    }
}

// A buffer keeps its bytes and gains zeros whether it grows into a new block (large sizes,
// which take the huge-page path), grows within its capacity, or shrinks.
TEST(Pixels, ResizedBuffersKeepTheirBytesAndGainZeros) {
    const std::size_t mib = std::size_t(1) << 20;
    struct Case {
        std::size_t from;
        std::size_t to;
    };
    for (const Case c : {Case{0, 14 * mib}, Case{3 * mib, 14 * mib}, Case{100, 200},
                         Case{14 * mib, 5 * mib}, Case{5 * mib, 4 * mib + 7}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        std::vector<std::uint8_t> pixels(c.from);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = std::uint8_t(i % 251 + 1);
        resize_pixels(pixels, c.to);
        ASSERT_EQ(pixels.size(), c.to);
        const std::size_t kept = std::min(c.from, c.to);
        for (std::size_t i = 0; i < kept; ++i)
            ASSERT_EQ(pixels[i], std::uint8_t(i % 251 + 1)) << "byte " << i;
        EXPECT_TRUE(std::all_of(pixels.begin() + std::ptrdiff_t(kept), pixels.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

} // namespace
} // namespace darv::render
