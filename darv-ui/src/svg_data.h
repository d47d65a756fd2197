#pragma once

#include "darv/ui/svg.h"

#include <librsvg/rsvg.h>

namespace darv::ui {

struct SvgHandle::Data {
    RsvgHandle* handle = nullptr;
    ~Data() {
        if (handle)
            g_object_unref(handle);
    }
};

} // namespace darv::ui
