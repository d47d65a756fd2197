/*
 * Builds test scripts block by block, and filler texts of unbroken words, each long enough to take
 * a line of its own.
 */
#include "support/scripts.h"

namespace darv::layout::testing {

core::Block block(core::BlockKind kind, std::string text) {
    core::Block b;
    b.kind = kind;
    b.text = std::move(text);
    return b;
}

core::Script script_of(std::initializer_list<std::pair<core::BlockKind, std::string>> blocks) {
    core::Script s;
    for (const auto& [kind, text] : blocks) {
        s.blocks.push_back(block(kind, text));
    }
    return s;
}

namespace {

// `width` must be at least 1, as `width - 1` is unsigned; zero lines give an empty text.
std::string lines_of(std::size_t lines, std::size_t width) {
    std::string out;
    for (std::size_t i = 0; i < lines; ++i) {
        // Spaces only separate words: two lines of width 35 make 34 + 1 + 34 = 69 bytes.
        if (i > 0) {
            out += ' ';
        }
        out += std::string(width - 1, static_cast<char>('a' + i % 26));
    }
    return out;
}

} // namespace

std::string action_lines(std::size_t lines) {
    return lines_of(lines, 60);
}
std::string dialogue_lines(std::size_t lines) {
    return lines_of(lines, 35);
}

} // namespace darv::layout::testing
