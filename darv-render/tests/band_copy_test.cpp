/*
 * Checks that copying a band into a page raster touches only the span of rows that differ, and
 * reports that span in raster rows. Each case cuts a band from a known raster, alters some pixels,
 * copies it back and compares the returned rows, version and history. A band of a different width
 * must leave the raster as it was.
 */
#include <darv/render/band_copy.h>

#include <gtest/gtest.h>

namespace darv::render {
namespace {

// A raster of 3 × 10 pixels whose row r is filled with the value r.
core::PageRaster rows_raster() {
    std::vector<std::uint8_t> rgba(3 * 10 * 4);
    // A row is 12 bytes, so byte 25 gets 25 / 12 = 2, the number of its row.
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = std::uint8_t(i / (3 * 4));
    return core::PageRaster::whole(3, 10, std::move(rgba), 1);
}

// The raster's rows [top, top + height) as a band.
BandImage band_of(const core::PageRaster& r, std::uint32_t top, std::uint32_t height) {
    BandImage b;
    b.width = r.width;
    b.height = height;
    b.rgba.assign(r.rgba.begin() + std::ptrdiff_t(top * r.row_bytes()),
                  r.rgba.begin() + std::ptrdiff_t((top + height) * r.row_bytes()));
    return b;
}

TEST(BandCopy, CopiesOnlyTheRowsThatChanged) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> touched; // band rows given a new pixel
        core::RowBand copied;               // raster rows
    };
    const Case cases[] = {
        {"nothing changed", {}, {4, 4}},
        {"one row", {2}, {6, 7}},
        {"first and last rows", {0, 3}, {4, 8}},
        {"the last row of a band reaching past the raster", {5}, {9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::PageRaster r = rows_raster();
        BandImage band = band_of(r, 4, 6);
        // The band covers raster rows 4 to 10 but the raster ends at row 9, so the extra row of
        // 99s must be neither copied nor counted as a change.
        band.height = 7; // one row more than the raster has below row 4
        band.rgba.resize(band.rgba.size() + r.row_bytes(), 99);
        // Raster values run from 0 to 9, so 200 is sure to differ. Touching band rows 0 and 3
        // reports {4, 8}, which takes in the unchanged rows between them.
        for (std::uint32_t row : c.touched)
            band.rgba[row * r.row_bytes() + 5] = 200;
        const core::PageRaster before = r;
        EXPECT_EQ(copy_changed_rows(r, 4, band, 2), c.copied);
        if (c.touched.empty()) {
            EXPECT_EQ(r, before) << "no new version for an unchanged band";
            continue;
        }
        EXPECT_EQ(r.version, 2u);
        ASSERT_EQ(r.history.size(), 1u);
        EXPECT_EQ(r.history[0].rows, c.copied);
        for (std::uint32_t row : c.touched)
            EXPECT_EQ(r.rgba[(4 + row) * r.row_bytes() + 5], 200);
        EXPECT_EQ(r.rgba[0], 0) << "rows above the band are untouched";
    }
}

TEST(BandCopy, BandOfAnotherWidthChangesNothing) {
    core::PageRaster r = rows_raster();
    BandImage band = band_of(r, 0, 2);
    band.width = 4;
    band.rgba.assign(4 * 2 * 4, 7);
    const core::PageRaster before = r;
    EXPECT_EQ(copy_changed_rows(r, 0, band, 2), (core::RowBand{0, 0}));
    EXPECT_EQ(r, before);
}

} // namespace
} // namespace darv::render
