#pragma once

// Small scripts for the layout tests, written as one block per call.

#include <darv/core/script.h>

#include <string>

namespace darv::layout::testing {

core::Block block(core::BlockKind kind, std::string text);

// A script from (kind, text) pairs.
core::Script script_of(std::initializer_list<std::pair<core::BlockKind, std::string>> blocks);

// A text of `lines` action lines at 432 points: each line is 59 letters and a space.
std::string action_lines(std::size_t lines);
// A text that wraps to `lines` lines in the dialogue column (252 points, 35 characters).
std::string dialogue_lines(std::size_t lines);

} // namespace darv::layout::testing
