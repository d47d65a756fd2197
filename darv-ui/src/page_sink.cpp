/*
 * Uploads each page as it comes, opens the matching area in the cairo layer, and queues the page
 * until that layer is done. A frame must end in drawing or skipping: both empty the queue and
 * reset the changed flag.
 */
#include "page_sink.h"

#include <cairo.h>

#include <optional>

namespace darv::ui {

void SdlPageSink::page(PagePrimitive& primitive, Rectangle bounds, Rectangle clip, cairo_t* cr) {
    const auto version_of = [this](std::uint64_t key) -> std::optional<std::uint64_t> {
        const auto found = m_pipeline.textures().find(key);
        if (found == m_pipeline.textures().end())
            return std::nullopt;
        return found->second.version;
    };
    const std::optional<std::uint64_t> before = version_of(primitive.key);
    prepare_page_primitive(primitive, m_pipeline);
    // An absent texture has no version, so a first upload counts as a change just as a new version
    // does.
    if (version_of(primitive.key) != before)
        m_textures_changed = true;
    primitive.raster.reset();
    m_drawn.push_back({primitive.key, bounds, clip});
    clear_hole(bounds, clip, cr);
}

void SdlPageSink::page_again(PagePrimitive&, Rectangle bounds, Rectangle clip, cairo_t* cr) {
    clear_hole(bounds, clip, cr);
}

void SdlPageSink::clear_hole(Rectangle bounds, Rectangle clip, cairo_t* cr) const {
    Rectangle c = clip.intersection(bounds);
    cairo_save(cr);
    // The renderer passes bounds and clip with its translation already applied; keeping the
    // context's matrix would add it twice.
    cairo_identity_matrix(cr);
    cairo_scale(cr, m_scale, m_scale);
    cairo_rectangle(cr, c.x, c.y, c.width, c.height);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
}

void SdlPageSink::draw_pages() {
    for (const Drawn& d : m_drawn)
        draw_page_primitive(d.key, m_pipeline, m_device, d.bounds, d.clip);
    m_drawn.clear();
    m_textures_changed = false;
    trim_page_textures(m_pipeline);
}

void SdlPageSink::skip_pages() {
    m_drawn.clear();
    m_textures_changed = false;
    trim_page_textures(m_pipeline);
}

} // namespace darv::ui
