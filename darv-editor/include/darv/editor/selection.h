#pragma once

// Caret positions and selections. A position is a block index and a UTF-8 byte offset into that
// block's text; the editor keeps every position it stores inside the document and on a
// character boundary.

#include <compare>
#include <cstddef>
#include <cstdint>

namespace darv::editor {

struct TextPos {
    std::size_t block = 0;
    std::size_t byte = 0;

    bool operator==(const TextPos&) const = default;
    // Block first, then byte.
    auto operator<=>(const TextPos&) const = default;
};

// The anchor stays put while the caret moves; typing happens at the caret.
struct Selection {
    TextPos anchor;
    TextPos caret;

    // The earlier of anchor and caret.
    TextPos start() const { return anchor < caret ? anchor : caret; }
    // The later of anchor and caret.
    TextPos end() const { return anchor < caret ? caret : anchor; }
    bool is_empty() const { return anchor == caret; }

    bool operator==(const Selection&) const = default;
};

// Whether a caret move carries the selection's anchor along (Move) or leaves it where it is so
// that the selection grows (Extend, as with Shift held).
enum class SelectMode : std::uint8_t { Move = 0, Extend = 1 };

// The caret's line affinity after a horizontal move: at `pos` the caret belongs to the end of
// the earlier visual line when `upstream` is set, rather than to the start of the next one.
struct Affinity {
    TextPos pos;
    bool upstream = false;

    bool operator==(const Affinity&) const = default;
};

} // namespace darv::editor
