#pragma once

// Comparison of an older state of a script with the current one: which blocks changed (for
// revision marks), the block difference and the word difference of the compare view. Blocks
// compare by Block::same_content.

#include "darv/core/script.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace darv::core {

// One entry of a block difference; `old_index` is unused for Added, `new_index` for Removed.
struct BlockChange {
    enum class Kind : std::uint8_t { Same = 0, Changed = 1, Removed = 2, Added = 3 };

    Kind kind = Kind::Same;
    std::size_t old_index = 0;
    std::size_t new_index = 0;

    static BlockChange same(std::size_t a, std::size_t b) { return {Kind::Same, a, b}; }
    static BlockChange changed(std::size_t a, std::size_t b) { return {Kind::Changed, a, b}; }
    static BlockChange removed(std::size_t a) { return {Kind::Removed, a, 0}; }
    static BlockChange added(std::size_t b) { return {Kind::Added, 0, b}; }

    bool operator==(const BlockChange&) const = default;
};

// One run of a word difference; each side's runs joined give back its text.
struct WordRun {
    enum class Kind : std::uint8_t { Same = 0, Removed = 1, Added = 2 };

    Kind kind = Kind::Same;
    std::string text;

    bool operator==(const WordRun&) const = default;
};

struct WordDiff {
    std::vector<WordRun> old_runs; // kinds Same and Removed
    std::vector<WordRun> new_runs; // kinds Same and Added

    bool operator==(const WordDiff&) const = default;
};

// One flag per new block (true where changed) and the number of old blocks of the differing
// middle that no new block matches.
struct ChangedBlocks {
    std::vector<bool> flags;
    std::size_t removed = 0;

    bool operator==(const ChangedBlocks&) const = default;
};

ChangedBlocks changed_block_flags(const std::vector<Block>& old_blocks,
                                  const std::vector<Block>& new_blocks);
std::vector<BlockChange> diff_blocks(const std::vector<Block>& old_blocks,
                                     const std::vector<Block>& new_blocks);
WordDiff diff_words(std::string_view old_text, std::string_view new_text);

// Above these table sizes the comparisons fall back to matching without a table.
inline constexpr std::uint64_t block_table_limit = 4'000'000;
inline constexpr std::uint64_t word_table_limit = 250'000;

} // namespace darv::core
