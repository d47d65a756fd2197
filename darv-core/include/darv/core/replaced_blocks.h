#pragma once

// Which blocks of a script an edit replaced. The pagination after an edit reads it to lay out
// only the replaced blocks again and take every other block's layout over from the previous
// pagination, instead of comparing every block of a long script with what it was.

#include <cstddef>

namespace darv::core {

// `removed` blocks at `first` were replaced by `inserted` blocks; every block before `first`
// and every block after the replaced ones is what it was (the blocks after have moved by
// `inserted - removed`). Both counts 0: no block changed.
struct ReplacedBlocks {
    std::size_t first = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;

    bool is_empty() const { return removed == 0 && inserted == 0; }
    bool operator==(const ReplacedBlocks&) const = default;
};

// The one change that takes the blocks before `earlier` to the blocks after `later`, where
// `later` was made on the blocks `earlier` left. It covers both, and the blocks between them.
ReplacedBlocks merge_replaced(const ReplacedBlocks& earlier, const ReplacedBlocks& later);

} // namespace darv::core
