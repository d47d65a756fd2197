#pragma once

// Editor states written as marked text, one block per line: a kind letter, ": ", then the text
// with the caret drawn as "|" and, when something is selected, the anchor as "^". A line break
// inside a block is written "¶". Kind letters: H scene heading, A action, C character,
// P parenthetical, D dialogue, T transition, S shot, X centered, L lyric.
//
//     "H: INT. HOUSE - |DAY\nA: She waits."

#include "darv/core/script.h"
#include "darv/editor/editor.h"
#include "darv/editor/selection.h"

#include <string>
#include <string_view>
#include <vector>

namespace darv::editor::testing {

struct MarkedState {
    std::vector<core::Block> blocks;
    Selection selection;
};

MarkedState parse_marked(std::string_view marked);
std::string print_marked(const std::vector<core::Block>& blocks, const Selection& selection);
std::string print_marked(const Editor& editor);

// A script whose blocks are the marked blocks (marks ignored).
core::Script script_from_marked(std::string_view marked);
// An editor over that script with the drawn selection in place.
Editor editor_from_marked(std::string_view marked);

} // namespace darv::editor::testing
