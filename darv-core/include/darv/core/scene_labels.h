#pragma once

// Text the writer never types but the pages carry: scene labels, automatic "(CONT'D)" flags, the
// character a cue stands for, and the script's word count. Each is one pass over the blocks.

#include "darv/core/forward.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace darv::core {

// The character name of a cue: the text before the first "(", trimmed, with trailing "^"
// removed and trimmed again. A slice of `cue`; keeps the writer's case.
std::string_view character_key(std::string_view cue);

// The label of a scene inserted right after a scene labelled `label` (12 -> 12A, 12A -> 12B).
std::string next_scene_label(std::string_view label);

// Bijective base-26 letters: 1 is A, 26 is Z, 27 is AA.
std::string scene_letters(std::uint64_t n);

// One label per SceneHeading block, in order; locked labels kept, others derived from them.
std::vector<std::string> scene_labels(const Script& script);

// One flag per block: true where a cue gets an automatic "(CONT'D)".
std::vector<bool> continued_flags(const Script& script);
// The same flags for blocks [first, end) only, where `first` is 0 or a scene heading's index
// (whether a cue continues never reads past the scene it is in).
std::vector<bool> continued_flags(const Script& script, std::size_t first, std::size_t end);

// Runs of non-White_Space characters over the text of every block.
std::uint64_t script_word_count(const Script& script);
// Runs of non-White_Space characters in one text.
std::uint64_t word_count(std::string_view text);

} // namespace darv::core
