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
// Direction of a vertical move: to the line above or below.
enum class VerticalDirection : std::uint8_t { Up = 0, Down = 1 };
// Direction of a horizontal move as it looks on the page, whatever the text's direction.
enum class HorizontalDirection : std::uint8_t { Left = 0, Right = 1 };
// Which edge of a line or of the document: its start or its end in text order.
enum class Edge : std::uint8_t { Start = 0, End = 1 };

// The caret to the text position under a page point; nothing when the page has no line.
void click_at_point(Editor& editor, const layout::PaginatedScript& pages, std::uint64_t page,
                    float x, float y, SelectMode mode);
// Selects the word (or cluster) under the point.
void select_word_at_point(Editor& editor, const layout::PaginatedScript& pages, std::uint64_t page,
                          float x, float y);
// Selects the whole text of the block under the point.
void select_block_at_point(Editor& editor, const layout::PaginatedScript& pages, std::uint64_t page,
                           float x, float y);
// To the laid-out line below or above at the preferred x; past the last line the end of the
// document, before the first its start.
void move_vertical(Editor& editor, const layout::PaginatedScript& pages,
                   VerticalDirection direction, SelectMode mode);
// One cluster, one word or to the line edge, in visual order; continues into the neighbouring
// block at a block's edge (line-edge moves never leave the block).
void move_horizontal(Editor& editor, const layout::PaginatedScript& pages,
                     HorizontalDirection direction, MoveUnit unit, SelectMode mode);
// Home (Edge::Start) and End (Edge::End): the start or end of the visual line in text order.
void move_to_line_edge(Editor& editor, const layout::PaginatedScript& pages, Edge edge,
                       SelectMode mode);
// To (0, 0), or to the end of the last block.
void move_to_document_edge(Editor& editor, Edge edge, SelectMode mode);

} // namespace darv::editor
