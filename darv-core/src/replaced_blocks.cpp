#include <darv/core/replaced_blocks.h>

#include <algorithm>

namespace darv::core {

ReplacedBlocks merge_replaced(const ReplacedBlocks& earlier, const ReplacedBlocks& later) {
    if (earlier.is_empty()) {
        return later;
    }
    if (later.is_empty()) {
        return earlier;
    }
    // In the blocks between the two edits, [first, end) covers what either replaced; the blocks
    // before it are the original's first ones and the blocks after it its last ones. Counted
    // back through each edit, that range was `removed` blocks before the first edit and is
    // `inserted` blocks after the second.
    const std::size_t first = std::min(earlier.first, later.first);
    const std::size_t end =
        std::max(earlier.first + earlier.inserted, later.first + later.removed);
    return {first, end - first + earlier.removed - earlier.inserted,
            end - first + later.inserted - later.removed};
}

} // namespace darv::core
