/*
 * Declares the SDL-backed texture store, which is both a TextureDevice and a PagePass, so uploads
 * and drawing share one map of ids.
 */
#pragma once

// Page textures on the GPU: RGBA bytes, drawn without blending (pages are opaque).

#include "darv/ui/page.h"
#include "handles.h"

#include <SDL.h>

#include <map>

namespace darv::ui {

class SdlTextureDevice : public TextureDevice, public PagePass {
public:
    SdlTextureDevice(SDL_Renderer* renderer, float scale);
    ~SdlTextureDevice() override;
    SdlTextureDevice(const SdlTextureDevice&) = delete;
    SdlTextureDevice& operator=(const SdlTextureDevice&) = delete;

    void set_scale(float s) { m_scale = s; }
    TextureLimits max_texture_size() const override { return m_limits; }
    TextureId create_texture(std::uint32_t w, std::uint32_t h) override;
    void update_texture(TextureId id, std::uint32_t top, std::uint32_t rows,
                        const std::uint8_t* pixels, std::size_t pitch) override;
    void destroy_texture(TextureId id) override;
    void draw_texture(TextureId id, Rectangle b, Rectangle clip) override;

private:
    // Borrowed: the destructor leaves it alone. SDL frees a renderer's textures along with it, so
    // this object must be gone before the renderer is.
    SDL_Renderer* m_renderer;
    float m_scale;
    TextureLimits m_limits;
    std::map<TextureId, SdlTexturePtr> m_textures;
    // Ids count up from 1, leaving 0 to report a failed creation.
    TextureId m_next = 1;
};

} // namespace darv::ui
