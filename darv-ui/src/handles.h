#pragma once

// One owner type per C handle the toolkit creates: each is freed by the library's own release
// function when its owner goes, so no code path frees (or forgets to free) a handle by hand.

#include <SDL.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <glib-object.h>
#include <pango/pango.h>

#include <memory>

namespace darv::ui {

template <auto Release>
struct HandleRelease {
    template <typename T>
    void operator()(T* handle) const {
        if (handle)
            Release(handle);
    }
};

using CairoPtr = std::unique_ptr<cairo_t, HandleRelease<cairo_destroy>>;
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, HandleRelease<cairo_surface_destroy>>;
using CairoFontOptionsPtr =
    std::unique_ptr<cairo_font_options_t, HandleRelease<cairo_font_options_destroy>>;
using PangoFontDescriptionPtr =
    std::unique_ptr<PangoFontDescription, HandleRelease<pango_font_description_free>>;
using PangoAttrListPtr = std::unique_ptr<PangoAttrList, HandleRelease<pango_attr_list_unref>>;
using PangoLayoutIterPtr = std::unique_ptr<PangoLayoutIter, HandleRelease<pango_layout_iter_free>>;
using FcConfigPtr = std::unique_ptr<FcConfig, HandleRelease<FcConfigDestroy>>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, HandleRelease<FcFontSetDestroy>>;
using GErrorPtr = std::unique_ptr<GError, HandleRelease<g_error_free>>;
using GCharPtr = std::unique_ptr<char, HandleRelease<g_free>>;
using SdlCharPtr = std::unique_ptr<char, HandleRelease<SDL_free>>;
using SdlWindowPtr = std::unique_ptr<SDL_Window, HandleRelease<SDL_DestroyWindow>>;
using SdlRendererPtr = std::unique_ptr<SDL_Renderer, HandleRelease<SDL_DestroyRenderer>>;
using SdlTexturePtr = std::unique_ptr<SDL_Texture, HandleRelease<SDL_DestroyTexture>>;
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, HandleRelease<SDL_FreeSurface>>;
using SdlCursorPtr = std::unique_ptr<SDL_Cursor, HandleRelease<SDL_FreeCursor>>;

// A GObject reference (layouts, contexts, font maps, SVG handles).
template <typename T>
using GObjectPtr = std::unique_ptr<T, HandleRelease<g_object_unref>>;

} // namespace darv::ui
