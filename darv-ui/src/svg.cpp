/*
 * Parses SVG text into shared data with librsvg; a failed parse still yields a handle object,
 * which is_valid() then reports as invalid.
 */
#include "darv/ui/svg.h"

#include "svg_data.h"

namespace darv::ui {

SvgHandle SvgHandle::from_memory(std::string svg_text) {
    SvgHandle h;
    auto data = std::make_shared<Data>();
    GError* error = nullptr;
    data->handle.reset(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg_text.data()),
                                                 gsize(svg_text.size()), &error));
    GErrorPtr owned_error(error);
    if (data->handle)
        data->has_intrinsic = rsvg_handle_get_intrinsic_size_in_pixels(
            data->handle.get(), &data->intrinsic_width, &data->intrinsic_height);
    // Hashed before the move below empties svg_text. Text that failed to parse keeps its source
    // and hash too.
    data->source_hash = std::hash<std::string>{}(svg_text);
    data->source = std::make_shared<const std::string>(std::move(svg_text));
    h.m_data = std::move(data);
    return h;
}

bool SvgHandle::is_valid() const {
    return m_data && m_data->handle;
}

} // namespace darv::ui
