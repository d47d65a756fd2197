#pragma once

// Replacing a range of a block list in place. Blocks are large records, so the list is only
// shifted by the difference in length: a same-length replacement (every keystroke) moves no
// block outside the range.

#include "darv/core/script.h"

#include <cassert>
#include <cstddef>
#include <iterator>
#include <vector>

namespace darv::editor {

// Replaces `count` blocks at `first` by `blocks` and gives the blocks taken out, in order.
inline std::vector<core::Block> splice_blocks(std::vector<core::Block>& doc, std::size_t first,
                                              std::size_t count, std::vector<core::Block> blocks) {
    assert(first <= doc.size() && count <= doc.size() - first);
    std::vector<core::Block> removed;
    removed.reserve(count);
    std::size_t common = std::min(count, blocks.size());
    auto at = [&](std::size_t i) { return doc.begin() + static_cast<std::ptrdiff_t>(first + i); };
    for (std::size_t i = 0; i < common; ++i) {
        removed.push_back(std::move(doc[first + i]));
        doc[first + i] = std::move(blocks[i]);
    }
    if (count > common) {
        removed.insert(removed.end(), std::make_move_iterator(at(common)),
                       std::make_move_iterator(at(count)));
        doc.erase(at(common), at(count));
    } else if (blocks.size() > common) {
        doc.insert(at(common),
                   std::make_move_iterator(blocks.begin() + static_cast<std::ptrdiff_t>(common)),
                   std::make_move_iterator(blocks.end()));
    }
    return removed;
}

} // namespace darv::editor
