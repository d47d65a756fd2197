#pragma once

// Caret and selection movement over the laid-out pages: clicks, word and block selection, and
// the arrow, Home and End keys. Horizontal moves go by cluster, word or line edge in visual order
// through the block's text layout, so right-to-left text moves the way it looks; vertical moves
// go to the laid-out line above or below at a remembered x, across pages. None of these changes
// the script; each ends the current typing run. The pages passed in must be those made from the
// editor's current script.

#include "darv/editor/editor.h"

#include <darv/layout/pagination.h>

#include <cstdint>

namespace darv::editor {

// Unit of a horizontal move.
enum class MoveUnit : std::uint8_t { Cluster = 0, Word = 1, LineEdge = 2 };

// The caret to the text position under a page point; nothing when the page has no line.
void click_at_point(Editor& editor, const layout::PaginatedScript& pages, std::uint64_t page,
                    float x, float y, bool extend);
// Selects the word (or cluster) under the point.
void select_word_at_point(Editor& editor, const layout::PaginatedScript& pages, std::uint64_t page,
                          float x, float y);
// Selects the whole text of the block under the point.
void select_block_at_point(Editor& editor, const layout::PaginatedScript& pages, std::uint64_t page,
                           float x, float y);
// To the laid-out line below or above at the preferred x; past the last line the end of the
// document, before the first its start.
void move_vertical(Editor& editor, const layout::PaginatedScript& pages, bool down, bool extend);
// One cluster, one word or to the line edge, in visual order; continues into the neighbouring
// block at a block's edge (line-edge moves never leave the block).
void move_horizontal(Editor& editor, const layout::PaginatedScript& pages, bool right,
                     MoveUnit unit, bool extend);
// Home (end false) and End (end true): the start or end of the visual line in text order.
void move_to_line_edge(Editor& editor, const layout::PaginatedScript& pages, bool end, bool extend);
// To (0, 0), or to the end of the last block.
void move_to_document_edge(Editor& editor, bool end, bool extend);

} // namespace darv::editor
