#pragma once

// Inline SVG icons: parsed once per handle, rasterised per size and tint by the renderer.

#include <cstdint>
#include <memory>
#include <string>

namespace darv::ui {

class SvgHandle {
public:
    // Parses the document; an unparsable one draws nothing.
    static SvgHandle from_memory(std::string svg_text);
    bool is_valid() const;
    // The address of the parsed document while this handle or a copy lives; rasters are
    // cached by the document's text, not by this number, which a later handle may reuse.
    std::uintptr_t id() const { return reinterpret_cast<std::uintptr_t>(m_data.get()); }
    struct Data;
    const Data* data() const { return m_data.get(); }

private:
    std::shared_ptr<const Data> m_data;
};

} // namespace darv::ui
