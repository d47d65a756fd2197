#pragma once

// Page primitives in a Cairo frame: textures are Cairo images, painted where the page sits.
// Used by the software renderer path and by offscreen frames.

#include "darv/ui/page.h"
#include "darv/ui/renderer.h"
#include "darv/ui/task.h"
#include "frame_record.h"
#include "handles.h"

#include <map>

typedef struct _cairo_surface cairo_surface_t;

namespace darv::ui {

// A cleared ARGB32 surface. A large one (a frame, a page picture) lies in memory advised onto
// huge pages: it is several megabytes written at once, and in pages of 4 KiB each one costs a
// fault when first written; on a virtual machine a page picture's worth of them cost tens of
// milliseconds of the first frame. The surface frees its memory when it is destroyed.
cairo_surface_t* make_image_surface(int width, int height);

class CairoTextureDevice : public TextureDevice, public PagePass {
public:
    explicit CairoTextureDevice(TextureLimits limits = {}) : m_limits(limits) {}
    ~CairoTextureDevice() override;

    TextureLimits max_texture_size() const override { return m_limits; }
    TextureId create_texture(std::uint32_t width, std::uint32_t height) override;
    void update_texture(TextureId texture, std::uint32_t top, std::uint32_t rows,
                        const std::uint8_t* pixels, std::size_t pitch) override;
    void destroy_texture(TextureId texture) override;
    void draw_texture(TextureId texture, Rectangle bounds, Rectangle clip) override;

    // The frame the next draws go to, with its device scale.
    void set_target(cairo_t* cr, float scale) {
        m_cr = cr;
        m_scale = scale;
    }

private:
    // A texture and, when it is drawn at a whole-pixel place and size, its picture at that size:
    // scaling a page picture with Cairo's good filter took a fifth of a frame, so only the rows
    // an update changed are scaled again. `dirty` holds those rows of the texture.
    struct Texture {
        CairoSurfacePtr surface;
        CairoSurfacePtr scaled;
        int scaled_width = 0;
        int scaled_height = 0;
        bool dirty = false;
        std::uint32_t dirty_top = 0;
        std::uint32_t dirty_bottom = 0;
    };
    void draw_scaled(Texture& texture, Rectangle bounds, Rectangle device_bounds, Rectangle clip);
    void draw_direct(cairo_surface_t* surface, Rectangle bounds, Rectangle clip);

    TextureLimits m_limits;
    std::map<TextureId, Texture> m_textures;
    TextureId m_next = 1;
    cairo_t* m_cr = nullptr;
    float m_scale = 1;
};

class CairoPageSink : public PageSink {
public:
    explicit CairoPageSink(TextureLimits limits = {}) : m_device(limits), m_pipeline(m_device) {}
    void page(PagePrimitive& primitive, Rectangle bounds, Rectangle clip, cairo_t* cr) override;
    void set_scale(float scale) { m_scale = scale; }
    void end_frame() { trim_page_textures(m_pipeline); }
    PagePipeline& pipeline() { return m_pipeline; }

private:
    CairoTextureDevice m_device;
    PagePipeline m_pipeline;
    float m_scale = 1;
};

// Premultiplied native ARGB32 pixels to straight RGBA.
Screenshot screenshot_of(cairo_surface_t* surface);
// The same into `shot`, whose buffer is reused when the size has not changed.
void screenshot_into(cairo_surface_t* surface, Screenshot& shot);
// Only the boxes (device pixels) into `shot`, which holds the rest of the surface already;
// the whole surface when `shot` is of another size.
void screenshot_boxes_into(cairo_surface_t* surface, Screenshot& shot,
                           const std::vector<PixelBox>& boxes);

} // namespace darv::ui
