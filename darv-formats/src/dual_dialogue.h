#pragma once

// The dual-dialogue pairs that the Final Draft and Word writers put side by side.

#include <darv/core/script.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace darv::formats::detail {

struct DualPair {
    std::size_t second_cue = 0; // index of the dual cue
    std::size_t end = 0;        // one past the last block of the second speech

    bool operator==(const DualPair&) const = default;
};

inline bool is_speech_body(core::BlockKind kind) {
    return kind == core::BlockKind::Parenthetical || kind == core::BlockKind::Dialogue ||
           kind == core::BlockKind::Lyric;
}

// The pair that starts at the cue `first`: its speech, then a cue with `dual` set and that
// cue's speech. The first cue's own dual flag is not consulted.
inline std::optional<DualPair> dual_pair_at(const std::vector<core::Block>& blocks,
                                            std::size_t first) {
    if (blocks[first].kind != core::BlockKind::Character)
        return std::nullopt;
    std::size_t j = first + 1;
    while (j < blocks.size() && is_speech_body(blocks[j].kind))
        ++j;
    if (j >= blocks.size() || blocks[j].kind != core::BlockKind::Character || !blocks[j].dual)
        return std::nullopt;
    std::size_t end = j + 1;
    while (end < blocks.size() && is_speech_body(blocks[end].kind))
        ++end;
    return DualPair{j, end};
}

} // namespace darv::formats::detail
