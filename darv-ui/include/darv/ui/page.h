#pragma once

// The page primitive: a page picture (a shared `PageRaster`) kept in a texture per key and
// brought up to date band by band, so typing uploads only the rows it changed. The textures
// live on a `TextureDevice`: the GPU through SDL, or Cairo images for the software path and
// offscreen frames.

#include "darv/ui/geometry.h"

#include <darv/core/page_raster.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>

namespace darv::ui {

struct PagePrimitive {
    std::uint64_t key = 0;
    // Released by the frame once its rows are uploaded, so the shell can change the raster in
    // place on the next keystroke instead of copying the page.
    std::shared_ptr<const core::PageRaster> raster;
    // Or a raster its owner keeps (a page view's slot): the frame holds no reference at all, so
    // the owner changes it in place even when several updates come before the next frame (keys
    // typed faster than frames are drawn), where a view built in between would otherwise make
    // every change copy the page. A raster its owner has let go leaves the texture as it was.
    std::weak_ptr<const core::PageRaster> borrowed{};

    // The raster to upload: the held one, or the borrowed one while its owner keeps it.
    std::shared_ptr<const core::PageRaster> picture() const {
        return raster ? raster : borrowed.lock();
    }
};

using TextureId = std::uint64_t;

struct TextureLimits {
    std::uint32_t width = 16384;
    std::uint32_t height = 16384;
};

// Textures of RGBA premultiplied pixels that can be updated by whole-row bands.
class TextureDevice {
public:
    virtual ~TextureDevice() = default;
    virtual TextureLimits max_texture_size() const = 0;
    virtual TextureId create_texture(std::uint32_t width, std::uint32_t height) = 0;
    // Rows [top, top + rows) of the texture from `pixels` (rows of `pitch` bytes).
    virtual void update_texture(TextureId texture, std::uint32_t top, std::uint32_t rows,
                                const std::uint8_t* pixels, std::size_t pitch) = 0;
    virtual void destroy_texture(TextureId texture) = 0;
};

// Draws a texture over a rectangle of the frame, clipped, replacing what is beneath.
class PagePass {
public:
    virtual ~PagePass() = default;
    virtual void draw_texture(TextureId texture, Rectangle bounds, Rectangle clip) = 0;
};

struct PageTexture {
    std::uint32_t width = 0; // of the texture
    std::uint32_t height = 0;
    std::uint32_t raster_width = 0; // of the raster it shows
    std::uint32_t raster_height = 0;
    std::uint64_t version = 0; // 0: not filled yet
    TextureId texture = 0;
};

// The textures of all page primitives of one renderer.
class PagePipeline {
public:
    explicit PagePipeline(TextureDevice& device) : m_device(device) {}
    ~PagePipeline();
    PagePipeline(const PagePipeline&) = delete;
    PagePipeline& operator=(const PagePipeline&) = delete;

    TextureDevice& device() { return m_device; }
    std::map<std::uint64_t, PageTexture>& textures() { return m_textures; }
    std::set<std::uint64_t>& used_keys() { return m_used; }
    // Set once the first too-large raster has been reported.
    bool& clamp_reported() { return m_clamp_reported; }

private:
    TextureDevice& m_device;
    std::map<std::uint64_t, PageTexture> m_textures;
    std::set<std::uint64_t> m_used;
    bool m_clamp_reported = false;
};

// Brings the key's texture up to date with the raster: nothing when current, the changed row
// bands when the history reaches back far enough, the whole image otherwise. A raster larger
// than the device allows is scaled down to fit (reported once). A primitive without a raster
// only marks its key as used.
void prepare_page_primitive(const PagePrimitive& primitive, PagePipeline& pipeline);
// Draws the key's texture when there is one; answers true either way.
bool draw_page_primitive(std::uint64_t key, PagePipeline& pipeline, PagePass& pass,
                         Rectangle bounds, Rectangle clip);
// Drops the textures of keys not prepared since the last trim.
void trim_page_textures(PagePipeline& pipeline);

} // namespace darv::ui
