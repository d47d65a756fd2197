#pragma once

// Completion offers while the writer types at the end of a scene heading, a cue or a transition:
// heading prefixes, places and times from the other headings and built-in times, character
// names ranked by their number of cues, and a fixed list of transitions. Nothing is cached.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace darv::core {
struct Script;
}

namespace darv::editor {

class Editor;

// Accepting suggestion i replaces bytes [start, end) of block `block` with it. Never empty.
struct CompletionList {
    std::vector<std::string> suggestions; // 1 to 6, in offer order
    std::size_t block = 0;
    std::size_t start = 0;
    std::size_t end = 0; // the caret, which is the end of the text

    bool operator==(const CompletionList&) const = default;
};

inline constexpr std::size_t max_suggestions = 6;

// The offer for the caret at (block, caret), or none when nothing qualifies. A cue is offered
// the script's own names first, then `other_names` in their order (the cast of a serial's other
// episodes, say), each name once. With `headings` (the block index of every scene heading, in
// order, as the caller keeps them), a heading's places and times are gathered from those blocks
// alone instead of a walk over every block; the offer is the same.
// With `ranked_names` (what `ranked_character_names` gives for `block`, as the caller keeps
// it), a cue's own names are those instead of a walk over the script; the offer is the same.
std::optional<CompletionList>
complete_suggestions(const Editor& editor, std::size_t block, std::size_t caret,
                     std::span<const std::string> other_names = {},
                     const std::vector<std::size_t>* headings = nullptr,
                     const std::vector<std::string>* ranked_names = nullptr);

// The script's character names as a cue in `except` is offered them: every character cue but
// that block's, upper-cased, each name once, most cues first and then by its first cue. With
// `cues` (the block index of every character cue, in order), only those blocks are read.
std::vector<std::string> ranked_character_names(const core::Script& script, std::size_t except,
                                                const std::vector<std::size_t>* cues = nullptr);

// The offset just after a recognised heading prefix ("INT", "اندرونی", ...) and the spaces,
// "." and "۔" that follow it.
std::optional<std::size_t> heading_prefix_end(std::string_view text);

// The offset just after the first " - " or " – " at or after `from`.
std::optional<std::size_t> separator_end(std::string_view text, std::size_t from);

} // namespace darv::editor
