#include <darv/layout/text_layout.h>

#include "freetype_faces.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <atomic>

namespace darv::layout {

namespace {

cairo_font_face_t* make_cairo_face(const std::string& path, int index, bool embolden,
                                   unsigned lane = 0) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(path.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, index);
    FcPatternAddBool(pattern, FC_EMBOLDEN, embolden ? FcTrue : FcFalse);
    // Layout is unhinted; drawing must use the same outlines.
    FcPatternAddBool(pattern, FC_HINTING, FcFalse);
    // The layout engines' face of the file, so that drawing on other threads never makes cairo
    // open or close the file (see freetype_faces.h).
    attach_freetype_face(pattern, lane);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    return face;
}

} // namespace

FontFace::FontFace(std::uint64_t id, std::string path, int index, std::string family,
                   std::string postscript_name)
    : m_id(id), m_path(std::move(path)), m_index(index), m_family(std::move(family)),
      m_postscript_name(std::move(postscript_name)),
      m_cairo_face(make_cairo_face(m_path, m_index, false)),
      m_cairo_face_bold(make_cairo_face(m_path, m_index, true)) {}

FontFace::~FontFace() {
    cairo_font_face_destroy(m_cairo_face);
    cairo_font_face_destroy(m_cairo_face_bold);
}

cairo_font_face_t* FontFace::cairo_face_in_lane(unsigned lane) const {
    if (lane % lane_count == 0) {
        return cairo_font_face_reference(m_cairo_face);
    }
    return make_cairo_face(m_path, m_index, false, lane);
}

std::uint64_t next_text_layout_id() {
    // Process-wide so that ids stay unique across typesetters and threads.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace darv::layout
