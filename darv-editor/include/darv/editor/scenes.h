#pragma once

// Scenes as block ranges: a scene is a SceneHeading block with the blocks that follow it up to
// the next heading. Blocks before the first heading belong to no scene.

#include "darv/core/script.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace darv::editor {

// Blocks [start, end) of one scene.
struct SceneRange {
    std::size_t start = 0;
    std::size_t end = 0;

    bool operator==(const SceneRange&) const = default;
};

// Which neighbour a scene swaps with; the byte values are what callers store and pass.
enum class SceneDirection : std::uint8_t { Up = 0, Down = 1 };

// Indices of the SceneHeading blocks, in order.
std::vector<std::size_t> scene_heading_indices(const std::vector<core::Block>& blocks);

std::vector<SceneRange> scene_ranges(const std::vector<core::Block>& blocks);

} // namespace darv::editor
