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
};

} // namespace darv::ui
