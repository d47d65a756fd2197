#pragma once

#include "darv/ui/svg.h"
#include "handles.h"

#include <librsvg/rsvg.h>

#include <memory>
#include <string>

namespace darv::ui {

struct SvgHandle::Data {
    GObjectPtr<RsvgHandle> handle;
    // The document text: rasters are cached by it.
    std::shared_ptr<const std::string> source;
    // A hash of that text, for frames that compare what they draw with the frame before.
    std::size_t source_hash = 0;
    // The size the document asks for, read once at parsing: layouts ask for it every frame.
    bool has_intrinsic = false;
    double intrinsic_width = 0;
    double intrinsic_height = 0;
};

} // namespace darv::ui
