/*
 * Turns a braced list of kind and text pairs into blocks or a whole script, with one-letter kinds
 * so that a test's script reads as a table.
 */
#pragma once

// Small builders for scripts in tests: a block list written as (kind, text) pairs.

#include "darv/core/script.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace darv::core::testing {

using BlockSpec = std::pair<BlockKind, std::string>;

inline std::vector<Block> blocks_of(std::initializer_list<BlockSpec> specs) {
    std::vector<Block> out;
    for (const auto& [kind, text] : specs) {
        out.push_back(make_block(kind, text));
    }
    return out;
}

inline Script script_of(std::initializer_list<BlockSpec> specs) {
    Script s;
    s.blocks = blocks_of(specs);
    return s;
}

// Bold has no default, so an italic-only mark is written mark(0, 3, false, true).
inline Mark mark(std::uint64_t start, std::uint64_t end, bool bold, bool italic = false,
                 bool underline = false) {
    return {{start, end}, {bold, italic, underline}};
}

// Inside darv::core the name testing finds this namespace before GoogleTest's global one, so a
// using-directive there brings in these letters.
constexpr BlockKind H = BlockKind::SceneHeading;
constexpr BlockKind A = BlockKind::Action;
constexpr BlockKind C = BlockKind::Character;
constexpr BlockKind P = BlockKind::Parenthetical;
constexpr BlockKind D = BlockKind::Dialogue;
constexpr BlockKind T = BlockKind::Transition;
constexpr BlockKind S = BlockKind::Shot;
constexpr BlockKind L = BlockKind::Lyric;

} // namespace darv::core::testing
