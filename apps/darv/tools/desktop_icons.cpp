// Writes the application icon that an install puts into the desktop's icon theme, drawn by the
// same code as the window's icon: a scalable SVG (the lettering as outlines, so it needs no font)
// and a PNG at each size of the theme's usual folders.
// Usage: darv-desktop-icons <output folder>

#include <darv/layout/fonts.h>
#include <darv/layout/typesetter.h>
#include <darv/render/app_icon.h>

#include <cairo-svg.h>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

#ifndef DARV_FONTS_DIR
#define DARV_FONTS_DIR "assets/fonts"
#endif

namespace {

// The sizes of the hicolor theme's apps folders that desktops look in.
constexpr int icon_sizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
// The SVG's own size; it is drawn as paths and scales to any other.
constexpr double svg_side = 256;

bool write_png(darv::layout::Typesetter& typesetter, int size, const std::filesystem::path& file) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    darv::render::draw_app_icon(cr, typesetter, size);
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

bool write_svg(darv::layout::Typesetter& typesetter, const std::filesystem::path& file) {
    cairo_surface_t* surface = cairo_svg_surface_create(file.c_str(), svg_side, svg_side);
    // Pixels as the unit, so that the drawing's size reads 256 × 256 and not in points.
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    darv::render::draw_app_icon(cr, typesetter, svg_side);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    darv::layout::Typesetter typesetter(darv::layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR)),
                                        darv::layout::default_font_settings());
    bool ok = write_svg(typesetter, folder / "app.darv.Darv.svg");
    for (int size : icon_sizes)
        ok = write_png(typesetter, size, folder / (std::to_string(size) + ".png")) && ok;
    if (!ok) {
        std::fprintf(stderr, "could not write the icons into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
