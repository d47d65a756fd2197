#include "support/test_app.h"

#include <darv/ui/page.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

using namespace darv::ui;
using namespace darv::ui::testing;
using darv::core::PageRaster;
using darv::core::RowBand;

namespace {

// Records every texture call.
class RecordingDevice : public TextureDevice, public PagePass {
public:
    struct Upload {
        TextureId texture;
        std::uint32_t top, rows;
        bool operator==(const Upload&) const = default;
    };
    TextureLimits limits;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> created;
    std::vector<Upload> uploads;
    std::vector<TextureId> destroyed;
    std::vector<TextureId> drawn;
    std::map<TextureId, std::vector<std::uint8_t>> pixels;
    TextureId next = 1;

    TextureLimits max_texture_size() const override { return limits; }
    TextureId create_texture(std::uint32_t w, std::uint32_t h) override {
        created.emplace_back(w, h);
        pixels[next].assign(std::size_t(w) * h * 4, 0);
        return next++;
    }
    void update_texture(TextureId t, std::uint32_t top, std::uint32_t rows,
                        const std::uint8_t* data, std::size_t pitch) override {
        uploads.push_back({t, top, rows});
        auto& px = pixels[t];
        std::memcpy(px.data() + top * pitch, data, rows * pitch);
    }
    void destroy_texture(TextureId t) override { destroyed.push_back(t); }
    void draw_texture(TextureId t, Rectangle, Rectangle) override { drawn.push_back(t); }
};

std::shared_ptr<PageRaster> raster(std::uint32_t w, std::uint32_t h, std::uint64_t version,
                                   std::uint8_t fill = 255) {
    return std::make_shared<PageRaster>(
        PageRaster::whole(w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, fill), version));
}

} // namespace

TEST(PagePrimitive, UploadsOnlyWhatChangedSinceTheTexturesVersion) {
    RecordingDevice device;
    PagePipeline pipeline(device);
    auto r = raster(8, 100, 1);
    prepare_page_primitive({7, r}, pipeline);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0], (RecordingDevice::Upload{1, 0, 100}));

    // Current: nothing.
    prepare_page_primitive({7, r}, pipeline);
    EXPECT_EQ(device.uploads.size(), 1u);

    // One change behind: exactly that band; an empty band uploads nothing.
    r->record_change(2, RowBand{10, 20});
    r->record_change(3, RowBand{30, 30});
    prepare_page_primitive({7, r}, pipeline);
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(device.uploads[1], (RecordingDevice::Upload{1, 10, 10}));

    // 64 changes behind still catches up band by band.
    for (std::uint64_t v = 4; v < 4 + 64; ++v)
        r->record_change(v, RowBand{std::uint32_t(v % 90), std::uint32_t(v % 90 + 1)});
    device.uploads.clear();
    prepare_page_primitive({7, r}, pipeline);
    EXPECT_EQ(device.uploads.size(), 64u);

    // 65 behind: the floor has passed the texture's version, so the whole image goes.
    for (std::uint64_t v = 68; v < 68 + 65; ++v)
        r->record_change(v, RowBand{1, 2});
    device.uploads.clear();
    prepare_page_primitive({7, r}, pipeline);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].rows, 100u);
    EXPECT_EQ(pipeline.textures().at(7).version, r->version);
}

TEST(PagePrimitive, NewRasterOrNewSizeUploadsWhole) {
    RecordingDevice device;
    PagePipeline pipeline(device);
    prepare_page_primitive({1, raster(4, 10, 1)}, pipeline);
    // Same size, new raster (floor = version): whole image, same texture.
    prepare_page_primitive({1, raster(4, 10, 5)}, pipeline);
    EXPECT_EQ(device.created.size(), 1u);
    EXPECT_EQ(device.uploads.back(), (RecordingDevice::Upload{1, 0, 10}));
    // Zoom: new size, new texture.
    prepare_page_primitive({1, raster(8, 20, 6)}, pipeline);
    EXPECT_EQ(device.created.size(), 2u);
    EXPECT_EQ(device.destroyed, std::vector<TextureId>{1});
    EXPECT_EQ(device.uploads.back(), (RecordingDevice::Upload{2, 0, 20}));
}

TEST(PagePrimitive, TrimDropsKeysNotPreparedAndDrawAlwaysSucceeds) {
    RecordingDevice device;
    PagePipeline pipeline(device);
    prepare_page_primitive({1, raster(2, 2, 1)}, pipeline);
    prepare_page_primitive({2, raster(2, 2, 2)}, pipeline);
    trim_page_textures(pipeline);
    prepare_page_primitive({2, nullptr}, pipeline); // drawn again without a raster
    trim_page_textures(pipeline);
    EXPECT_EQ(pipeline.textures().count(1), 0u);
    EXPECT_EQ(pipeline.textures().count(2), 1u);
    EXPECT_TRUE(draw_page_primitive(1, pipeline, device, {}, {}));
    EXPECT_TRUE(device.drawn.empty());
    EXPECT_TRUE(draw_page_primitive(2, pipeline, device, {}, {}));
    EXPECT_EQ(device.drawn.size(), 1u);
    // Preparing the trimmed key again recreates and fills it.
    prepare_page_primitive({1, raster(2, 2, 3)}, pipeline);
    EXPECT_EQ(pipeline.textures().at(1).version, 3u);
}

TEST(PagePrimitive, TooLargeRasterIsScaledToFitAndReportedOnce) {
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    auto logger = std::make_shared<spdlog::logger>("test", sink);
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(logger);

    RecordingDevice device;
    device.limits = {64, 64};
    PagePipeline pipeline(device);
    auto big = raster(128, 256, 1, 200);
    prepare_page_primitive({1, big}, pipeline);
    prepare_page_primitive({2, raster(100, 100, 2)}, pipeline);
    ASSERT_EQ(device.created.size(), 2u);
    EXPECT_EQ(device.created[0], (std::pair<std::uint32_t, std::uint32_t>{32, 64}));
    EXPECT_EQ(device.created[1], (std::pair<std::uint32_t, std::uint32_t>{64, 64}));
    // Not a blank page: the scaled pixels hold the raster's colour.
    EXPECT_EQ(device.pixels[1][0], 200);
    EXPECT_EQ(device.pixels[1].back(), 200);
    // A band change maps onto the scaled rows.
    big->record_change(2, RowBand{100, 104});
    device.uploads.clear();
    prepare_page_primitive({1, big}, pipeline);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0], (RecordingDevice::Upload{1, 25, 1}));

    EXPECT_EQ(sink->last_formatted().size(), 1u);
    spdlog::set_default_logger(previous);
}

TEST(PagePrimitive, FrameReleasesRastersSoTheNextChangeIsInPlace) {
    auto r = std::shared_ptr<const PageRaster>(raster(16, 16, 1));
    std::weak_ptr<const PageRaster> watch = r;
    struct Slot {
        std::shared_ptr<const PageRaster> raster;
    };
    auto slot = std::make_shared<Slot>(Slot{r});
    r.reset();
    Harness<AppState, Message> h({100, 100}, program_with([slot](const AppState&) {
                                     return Element(page(PagePrimitive{0, slot->raster}, 16, 16));
                                 }),
                                 options());
    // The view holds a second reference until the frame has uploaded the rows.
    EXPECT_EQ(watch.use_count(), 2);
    Screenshot shot = h.render();
    EXPECT_EQ(watch.use_count(), 1);
    EXPECT_EQ(shot.rgba[0], 255);
    EXPECT_EQ(h.page_pipeline().textures().at(0).version, 1u);
    // Redrawing without a rebuild still shows the page from its texture.
    shot = h.render();
    EXPECT_EQ(shot.rgba[0], 255);
}

// A borrowed raster: the view holds no reference, so the owner changes it in place even while a
// view built before the change waits to be drawn; the frame shows the change, and a raster the
// owner let go leaves the texture showing what it showed.
TEST(PagePrimitive, BorrowedRastersAreNeverHeldByTheView) {
    auto owned = raster(16, 16, 1, 255);
    std::weak_ptr<const PageRaster> lent = owned;
    Harness<AppState, Message> h({100, 100}, program_with([lent](const AppState&) {
                                     return Element(page(PagePrimitive{0, nullptr, lent}, 16, 16));
                                 }),
                                 options());
    EXPECT_EQ(owned.use_count(), 1) << "the view holds no reference";
    Screenshot shot = h.render();
    EXPECT_EQ(shot.rgba[0], 255);
    EXPECT_EQ(h.page_pipeline().textures().at(0).version, 1u);

    // Changed in place, with no rebuild: the next frame catches the texture up from its rows.
    std::vector<std::uint8_t> band(16 * 4 * 4, 40);
    for (std::size_t i = 3; i < band.size(); i += 4)
        band[i] = 255; // opaque grey
    ASSERT_TRUE(owned->write_band(0, 16, 4, band, 2));
    shot = h.render();
    EXPECT_EQ(shot.rgba[0], 40);
    EXPECT_EQ(h.page_pipeline().textures().at(0).version, 2u);
}

TEST(PagePrimitive, ABorrowedRasterItsOwnerLetGoLeavesTheTextureAsItWas) {
    RecordingDevice device;
    PagePipeline pipeline(device);
    auto owned = raster(8, 8, 1, 200);
    PagePrimitive primitive{3, nullptr, owned};
    prepare_page_primitive(primitive, pipeline);
    ASSERT_EQ(device.uploads.size(), 1u);
    owned.reset();
    EXPECT_FALSE(primitive.picture());
    prepare_page_primitive(primitive, pipeline);
    EXPECT_EQ(device.uploads.size(), 1u) << "nothing to upload";
    EXPECT_EQ(pipeline.textures().at(3).version, 1u);
    EXPECT_TRUE(draw_page_primitive(3, pipeline, device, {0, 0, 8, 8}, {0, 0, 8, 8}));
    EXPECT_EQ(device.drawn, std::vector<TextureId>{1});
}
