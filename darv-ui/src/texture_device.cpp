/*
 * Keeps page textures on an SDL renderer under numeric ids. A texture is created first, filled in
 * horizontal bands of rows, then drawn as often as needed until it is destroyed. Draw positions
 * are multiplied by m_scale here, while texture sizes and bands are already in texture pixels.
 * Updating, drawing or destroying an unknown id does nothing.
 */
#include "texture_device.h"

#include <spdlog/spdlog.h>

#include <cmath>

namespace darv::ui {

SdlTextureDevice::SdlTextureDevice(SDL_Renderer* renderer, float scale)
    : m_renderer(renderer), m_scale(scale) {
    SDL_RendererInfo info;
    // When the query fails or reports zero for a side, that side of m_limits keeps its default.
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        if (info.max_texture_width > 0)
            m_limits.width = std::uint32_t(info.max_texture_width);
        if (info.max_texture_height > 0)
            m_limits.height = std::uint32_t(info.max_texture_height);
    }
}

SdlTextureDevice::~SdlTextureDevice() = default;

TextureId SdlTextureDevice::create_texture(std::uint32_t w, std::uint32_t h) {
    // On little-endian machines packed ABGR8888 lies in memory as R, G, B, A bytes.
    SdlTexturePtr t(SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888,
                                      SDL_TEXTUREACCESS_STREAMING, int(w), int(h)));
    if (!t) {
        spdlog::warn("cannot create a {}x{} page texture: {}", w, h, SDL_GetError());
        return 0;
    }
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
    TextureId id = m_next++;
    m_textures[id] = std::move(t);
    return id;
}

void SdlTextureDevice::update_texture(TextureId id, std::uint32_t top, std::uint32_t rows,
                                      const std::uint8_t* pixels, std::size_t pitch) {
    auto found = m_textures.find(id);
    if (found == m_textures.end())
        return;
    int w = 0;
    SDL_QueryTexture(found->second.get(), nullptr, nullptr, &w, nullptr);
    // The band spans the full texture width, so pixels must hold that many pixels for each row,
    // with rows pitch bytes apart.
    SDL_Rect band{0, int(top), w, int(rows)};
    SDL_UpdateTexture(found->second.get(), &band, pixels, int(pitch));
}

void SdlTextureDevice::destroy_texture(TextureId id) {
    auto found = m_textures.find(id);
    if (found == m_textures.end())
        return;
    m_textures.erase(found);
}

void SdlTextureDevice::draw_texture(TextureId id, Rectangle b, Rectangle clip) {
    auto found = m_textures.find(id);
    if (found == m_textures.end())
        return;
    Rectangle c = clip.intersection(b);
    SDL_Rect cr{int(std::floor(c.x * m_scale)), int(std::floor(c.y * m_scale)),
                int(std::ceil(c.width * m_scale)), int(std::ceil(c.height * m_scale))};
    SDL_RenderSetClipRect(m_renderer, &cr);
    SDL_FRect dst{b.x * m_scale, b.y * m_scale, b.width * m_scale, b.height * m_scale};
    SDL_RenderCopyF(m_renderer, found->second.get(), nullptr, &dst);
    // The clip rectangle is renderer state and would otherwise cut off whatever is drawn next.
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

} // namespace darv::ui
