/*
 * Keeps device textures in step with page pictures. prepare_page_primitive makes a texture for a
 * primitive's key, or remakes it when the raster size changes, and uploads the rows that changed
 * since the version the texture holds. draw_page_primitive only looks the texture up, so prepare
 * has to come first. trim_page_textures destroys the textures whose keys were not prepared since
 * the previous trim; the set of used keys links the two. Rasters larger than the device allows are
 * scaled down by averaging before upload.
 */
#include "darv/ui/page.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace darv::ui {

namespace {

// Area-averaged rows [top, bottom) of the raster scaled to a texture of tw × th.
std::vector<std::uint8_t> scaled_rows(const core::PageRaster& r, std::uint32_t tw, std::uint32_t th,
                                      std::uint32_t top, std::uint32_t bottom) {
    std::vector<std::uint8_t> out(std::size_t(tw) * (bottom - top) * 4);
    double sx = double(r.width) / tw, sy = double(r.height) / th;
    for (std::uint32_t y = top; y < bottom; ++y) {
        // Source rows are rounded outwards, with at least one row taken. For 5 rows scaled to 2,
        // sy is 2.5: texture row 0 averages source rows 0 to 2 and row 1 averages rows 2 to 4, so
        // the shared row 2 counts in both.
        auto y0 = std::uint32_t(y * sy),
             y1 = std::max(y0 + 1, std::uint32_t(std::ceil((y + 1) * sy)));
        y1 = std::min(y1, r.height);
        for (std::uint32_t x = 0; x < tw; ++x) {
            auto x0 = std::uint32_t(x * sx),
                 x1 = std::max(x0 + 1, std::uint32_t(std::ceil((x + 1) * sx)));
            x1 = std::min(x1, r.width);
            std::uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
            for (std::uint32_t yy = y0; yy < y1; ++yy)
                for (std::uint32_t xx = x0; xx < x1; ++xx, ++n)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += r.rgba[(std::size_t(yy) * r.width + xx) * 4 + c];
            std::uint8_t* px = &out[(std::size_t(y - top) * tw + x) * 4];
            for (int c = 0; c < 4; ++c)
                px[c] = std::uint8_t(n ? sum[c] / n : 0);
        }
    }
    return out;
}

// Uploads source rows from top up to but not including bottom; an empty band does nothing.
void upload_band(PagePipeline& pipeline, const PageTexture& t, const core::PageRaster& r,
                 std::uint32_t top, std::uint32_t bottom) {
    if (bottom <= top)
        return;
    if (t.width == r.width && t.height == r.height) {
        // At equal size the rows go straight from the raster's memory, without a scaled copy.
        pipeline.device().update_texture(t.texture, top, bottom - top,
                                         r.rgba.data() + std::size_t(top) * r.row_bytes(),
                                         r.row_bytes());
        return;
    }
    // Scaled texture: the band covers the texture rows its source rows fall on.
    double k = double(t.height) / r.height;
    // Rounded outwards so that partly touched texture rows are refreshed too. With 1000 source
    // rows on a 400-row texture, k is 0.4, and source rows 101 to 103 update texture rows 40 and
    // 41.
    auto dt = std::uint32_t(std::floor(top * k));
    auto db = std::min(t.height, std::uint32_t(std::ceil(bottom * k)));
    if (db <= dt)
        return;
    std::vector<std::uint8_t> rows = scaled_rows(r, t.width, t.height, dt, db);
    pipeline.device().update_texture(t.texture, dt, db - dt, rows.data(), std::size_t(t.width) * 4);
}

} // namespace

// The pipeline owns the textures in its map, so the device must still exist when it is destroyed.
PagePipeline::~PagePipeline() {
    for (auto& [key, texture] : m_textures)
        m_device.destroy_texture(texture.texture);
}

void prepare_page_primitive(const PagePrimitive& primitive, PagePipeline& pipeline) {
    // Marked before the picture is checked, so a primitive that has no picture at the moment keeps
    // its earlier texture through the next trim.
    pipeline.used_keys().insert(primitive.key);
    const std::shared_ptr<const core::PageRaster> picture = primitive.picture();
    if (!picture)
        return;
    const core::PageRaster& r = *picture;
    // The uploads index the pixels by width and height, so a buffer too short for them must not
    // get further.
    if (r.width == 0 || r.height == 0 || r.rgba.size() < std::size_t(r.width) * r.height * 4)
        return;
    auto& textures = pipeline.textures();
    auto found = textures.find(primitive.key);
    bool is_new = false;
    // Compares the raster size the texture was made for, not the texture's own size, which is
    // smaller for a scaled picture and would never match.
    if (found == textures.end() || found->second.raster_width != r.width ||
        found->second.raster_height != r.height) {
        TextureLimits max = pipeline.device().max_texture_size();
        std::uint32_t w = r.width, h = r.height;
        if (w > max.width || h > max.height) {
            // One factor for both sides keeps the proportions. With a limit of 4096 each way, a
            // raster of 8192 by 1000 gives k = 0.5 and a texture of 4096 by 500. The minimum of 1
            // keeps a very thin raster from rounding to nothing.
            double k = std::min(double(max.width) / w, double(max.height) / h);
            w = std::max<std::uint32_t>(1, std::uint32_t(std::floor(w * k)));
            h = std::max<std::uint32_t>(1, std::uint32_t(std::floor(h * k)));
            // Logged once per pipeline, not for each oversized page.
            if (!pipeline.clamp_reported()) {
                pipeline.clamp_reported() = true;
                spdlog::warn("page picture {}x{} exceeds the largest texture {}x{}; shown at "
                             "{}x{}",
                             r.width, r.height, max.width, max.height, w, h);
            }
        }
        // The old texture has to be destroyed before its entry is overwritten, or its handle would
        // be lost.
        if (found != textures.end())
            pipeline.device().destroy_texture(found->second.texture);
        PageTexture t{w, h, r.width, r.height, 0, pipeline.device().create_texture(w, h)};
        found = textures.insert_or_assign(primitive.key, t).first;
        is_new = true;
    }
    PageTexture& t = found->second;
    if (t.version == r.version)
        return;
    // All rows are sent when the history cannot bridge the gap. With a floor of 5 and a raster at
    // version 9, a texture at 7 needs only changes 8 and 9, but one at 3 is uploaded whole. So is
    // one whose version is ahead of the raster's.
    if (is_new || t.version >= r.version || t.version < r.floor) {
        upload_band(pipeline, t, r, 0, r.height);
    } else {
        for (const core::RasterChange& change : r.history)
            if (change.version > t.version)
                upload_band(pipeline, t, r, std::min(change.rows.top, r.height),
                            std::min(change.rows.bottom, r.height));
    }
    t.version = r.version;
}

// A key without a texture draws nothing, and the result is still true.
bool draw_page_primitive(std::uint64_t key, PagePipeline& pipeline, PagePass& pass,
                         Rectangle bounds, Rectangle clip) {
    auto found = pipeline.textures().find(key);
    if (found != pipeline.textures().end())
        pass.draw_texture(found->second.texture, bounds, clip);
    return true;
}

void trim_page_textures(PagePipeline& pipeline) {
    auto& textures = pipeline.textures();
    for (auto it = textures.begin(); it != textures.end();) {
        if (pipeline.used_keys().count(it->first)) {
            ++it;
        } else {
            pipeline.device().destroy_texture(it->second.texture);
            it = textures.erase(it);
        }
    }
    // Emptied so that the next round of prepare calls decides afresh what is in use.
    pipeline.used_keys().clear();
}

} // namespace darv::ui
