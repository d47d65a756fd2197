#pragma once

// A list of elements from move-only pieces, for rows built from a fixed set of children.

#include <darv/ui/widget.h>

#include <utility>
#include <vector>

namespace darv::app::window {

template <typename... E>
std::vector<ui::Element> elements(E&&... pieces) {
    std::vector<ui::Element> out;
    out.reserve(sizeof...(pieces));
    (out.push_back(ui::Element(std::forward<E>(pieces))), ...);
    return out;
}

} // namespace darv::app::window
