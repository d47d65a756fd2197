#include <darv/core/page_raster.h>

#include <gtest/gtest.h>

namespace darv::core {
namespace {

PageRaster raster(std::uint32_t width, std::uint32_t height, std::uint64_t version) {
    return PageRaster::whole(width, height, std::vector<std::uint8_t>(width * height * 4, 0),
                             version);
}

TEST(PageRaster, HistoryKeepsTheLast64ChangesAndRaisesTheFloor) {
    PageRaster r = raster(2, 100, 1);
    EXPECT_EQ(r.floor, 1u);
    EXPECT_TRUE(r.history.empty());
    for (std::uint64_t v = 2; v <= 66; ++v)
        r.record_change(v, RowBand{std::uint32_t(v), std::uint32_t(v + 1)});
    EXPECT_EQ(r.version, 66u);
    ASSERT_EQ(r.history.size(), raster_history_limit);
    EXPECT_EQ(r.history.front().version, 3u);
    EXPECT_EQ(r.history.back(), (RasterChange{66, {66, 67}}));
    // Version 2's change fell out: a copy of version 2 can still catch up, one of version 1
    // cannot.
    EXPECT_EQ(r.floor, 2u);
}

TEST(PageRaster, WriteBandCopiesRowsClippedToTheImage) {
    PageRaster r = raster(2, 4, 5);
    std::vector<std::uint8_t> band(2 * 2 * 4, 9);
    ASSERT_TRUE(r.write_band(3, 2, 2, band, 6)); // the second row lies below the image
    EXPECT_EQ(r.history.back(), (RasterChange{6, {3, 4}}));
    EXPECT_EQ(r.rgba[3 * 8], 9);
    EXPECT_EQ(r.rgba[2 * 8 + 7], 0);

    EXPECT_FALSE(r.write_band(0, 3, 1, std::vector<std::uint8_t>(12, 1), 7)); // wrong width
    EXPECT_EQ(r.version, 6u);
}

} // namespace
} // namespace darv::core
