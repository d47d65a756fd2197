#pragma once

// Pages of the GPU path: uploaded to textures, a hole cleared in the interface layer where
// each sits, drawn beneath that layer after the frame.

#include "darv/ui/renderer.h"
#include "texture_device.h"

#include <vector>

namespace darv::ui {

class SdlPageSink : public PageSink {
public:
    SdlPageSink(SDL_Renderer* renderer, float scale)
        : m_device(renderer, scale), m_pipeline(m_device), m_scale(scale) {}
    void set_scale(float s) {
        m_scale = s;
        m_device.set_scale(s);
    }
    void page(PagePrimitive& primitive, Rectangle bounds, Rectangle clip, cairo_t* cr) override;
    void page_again(PagePrimitive& primitive, Rectangle bounds, Rectangle clip,
                    cairo_t* cr) override;
    // Whether every texture given this frame is as the last frame drawn left it: a page that
    // only moved changes the interface layer's hole, not its texture.
    bool has_changed_textures() const { return m_textures_changed; }
    void draw_pages();
    // Ends a frame that is not presented: the pages given are dropped, their textures kept.
    void skip_pages();

private:
    void clear_hole(Rectangle bounds, Rectangle clip, cairo_t* cr) const;
    struct Drawn {
        std::uint64_t key;
        Rectangle bounds, clip;
    };
    SdlTextureDevice m_device;
    PagePipeline m_pipeline;
    std::vector<Drawn> m_drawn;
    float m_scale;
    bool m_textures_changed = false;
};

} // namespace darv::ui
