#pragma once

// Paints a driver's frames into one surface kept from frame to frame. The first frame, and any
// frame after the size or scale changed, is painted whole; after that only the tiles whose
// drawing calls changed are cleared and painted again (see frame_record.h). A key changes the
// caret, a line of the rail and a count in the toolbar: painting the whole window for that was
// the largest part of a key's time on the main thread.

#include "frame_record.h"
#include "handles.h"

#include <darv/core/page_raster.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace darv::ui {

class Driver;
class PageSink;
class RenderCache;

class FramePainter {
public:
    struct Target {
        // A native ARGB32 image surface of the frame's device size.
        cairo_surface_t* surface = nullptr;
        float scale = 1;
        RenderCache* cache = nullptr;
        PageSink* pages = nullptr;
        // Whether `pages` paints pictures into the frame (software) or leaves holes (GPU).
        bool pages_in_frame = true;
        bool antialias = true;
    };
    struct Painted {
        // The device pixels painted again, or moved, top to bottom.
        std::vector<PixelBox> boxes;
        // Set when checking found the frame painted by parts unlike the frame painted whole:
        // where, and what each holds there.
        std::optional<std::string> mismatch;
    };

    // Paints the driver's next frame. The surface must hold the last frame this painter
    // painted into it, unless `forget` was called since. With `check`, the frame is painted
    // whole as well from the same calls and the two compared (for tests).
    Painted paint(Driver& driver, const Target& target, bool check = false);
    // The surface no longer holds the last frame: the next is painted whole.
    void forget() { m_known = false; }

private:
    bool m_known = false;
    int m_width = 0;
    int m_height = 0;
    float m_scale = 0;
    bool m_pages_in_frame = false;
    std::vector<std::uint64_t> m_tiles;
    std::vector<std::uint64_t> m_outside;
    std::vector<FrameRecord::Layer> m_layers;
    std::vector<std::weak_ptr<const core::PageRaster>> m_pictures;
    // The versions of those pictures this frame painted.
    std::vector<FrameRecord::ShownPicture> m_shown;
    // The frame painted whole when checking.
    CairoSurfacePtr m_whole;
};

} // namespace darv::ui
