#pragma once

// The words of each block of a script, kept from one change to the next. A keystroke changes one
// block (Enter two), yet the footer's count and the rail's cast list counted every block of the
// script again after each one, most of a millisecond at 120 pages. The texts counted last are
// kept beside their counts, so the blocks that changed are found exactly: the unchanged blocks
// at either end are matched from both ends, however many blocks came or went between them, and
// only those in the middle are counted again.

#include "darv/core/replaced_blocks.h"
#include "darv/core/script.h"

#include <cstdint>
#include <string>
#include <vector>

namespace darv::editor {

class BlockWords {
public:
    // Brings the counts up to date with the script's blocks; one count per block, in order, each
    // `core::word_count` of the block's text.
    const std::vector<std::uint64_t>& update(const core::Script& script);
    // The same when the blocks `replaced` names are all that changed since the last update: only
    // they are counted again, and no other text is read. A range that does not fit the counts
    // kept falls back to the whole comparison.
    const std::vector<std::uint64_t>& update(const core::Script& script,
                                             const core::ReplacedBlocks& replaced);
    // The sum of the counts as last brought up to date.
    std::uint64_t total() const { return m_total; }
    // The counts as last brought up to date.
    const std::vector<std::uint64_t>& words() const { return m_words; }

private:
    std::vector<std::string> m_texts;
    std::vector<std::uint64_t> m_words;
    std::uint64_t m_total = 0;
};

} // namespace darv::editor
