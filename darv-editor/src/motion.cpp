/*
 * Turns clicks and caret keys into calls on the Editor, using the laid-out pages to convert
 * between places on a page and bytes in a block. Vertical moves go by x and remember a preferred
 * column from one call to the next; horizontal moves forget it. A horizontal move maps the caret
 * into the block's layout, moves a cursor there and maps it back. The pages must have been made
 * from the script's current blocks, because both are addressed with the same block numbers.
 */
#include "darv/editor/motion.h"

#include <darv/layout/cursor.h>
#include <darv/layout/locate.h>

namespace darv::editor {

namespace {

// Urdu as the script's language is passed on as a hint to the block, which gives the final answer,
// so direction is asked for block by block.
bool block_rtl(const Editor& editor, std::size_t block) {
    const core::Script& script = editor.script();
    return script.blocks[block].is_rtl(script.settings.language == core::Language::Urdu);
}

// Needs at least one block; with none, size() - 1 would wrap and back() would be invalid.
TextPos end_of_document(const Editor& editor) {
    const auto& blocks = editor.script().blocks;
    return {blocks.size() - 1, blocks.back().text.size()};
}

// Where the caret is drawn: at the end of the upper line when its affinity says so.
layout::CaretRect caret_on_page(const Editor& editor, const layout::PaginatedScript& pages) {
    const TextPos caret = editor.selection().caret;
    const auto& affinity = editor.affinity();
    // A stored affinity counts only for the exact position it was set for. After the caret has
    // moved elsewhere it is stale and the caret is drawn on the lower line.
    const bool upstream = affinity && affinity->pos == caret && affinity->upstream;
    return layout::caret_rect_with_affinity(pages, caret.block, caret.byte, upstream);
}

} // namespace

void click_at_point(Editor& editor, const layout::PaginatedScript& pages, std::uint64_t page,
                    float x, float y, SelectMode mode) {
    // A point that hits no line leaves both the caret and the preferred column as they were.
    const auto hit = layout::hit_test_line(pages, page, x, y);
    if (!hit) {
        return;
    }
    editor.set_preferred_x(std::nullopt);
    editor.place_caret({hit->block, hit->offset}, mode);
}

void select_word_at_point(Editor& editor, const layout::PaginatedScript& pages, std::uint64_t page,
                          float x, float y) {
    const auto word = layout::word_range_at_point(pages, page, x, y);
    if (!word) {
        return;
    }
    editor.set_selection(TextPos{word->block, word->start}, TextPos{word->block, word->end});
}

void select_block_at_point(Editor& editor, const layout::PaginatedScript& pages, std::uint64_t page,
                           float x, float y) {
    const auto hit = layout::hit_test_line(pages, page, x, y);
    if (!hit) {
        return;
    }
    // The hit is clamped first, because its block number is then used to index the script's
    // blocks.
    const TextPos start = editor.clamp({hit->block, 0});
    editor.set_selection(start,
                         TextPos{start.block, editor.script().blocks[start.block].text.size()});
}

// Moves by one line and keeps the column. Starting at x 200 and passing through a line that ends
// at 80, the caret sits at the end of the short line but returns to 200 on the next long one.
void move_vertical(Editor& editor, const layout::PaginatedScript& pages,
                   VerticalDirection direction, SelectMode mode) {
    const bool down = direction == VerticalDirection::Down;
    const layout::CaretRect caret = caret_on_page(editor, pages);
    if (!caret.found) {
        return;
    }
    const float x = editor.preferred_x().value_or(caret.x);
    // The target when there is no further line: Down on the last line goes to the end of the
    // document and Up on the first goes to its start.
    TextPos target = down ? end_of_document(editor) : TextPos{0, 0};
    if (const auto line = layout::line_above_or_below(pages, caret, down)) {
        const layout::BlockOffset hit = layout::hit_test_block(pages, *line, x);
        target = {hit.block, hit.offset};
    }
    editor.place_caret(target, mode);
    // Stores the x that was aimed at, not the one where the caret landed, or a short line would
    // pull the column in for good.
    editor.set_preferred_x(x);
}

void move_horizontal(Editor& editor, const layout::PaginatedScript& pages,
                     HorizontalDirection direction, MoveUnit unit, SelectMode mode) {
    const bool right = direction == HorizontalDirection::Right;
    // 1-3. Forget the column; a plain cluster move collapses a selection to its end.
    editor.set_preferred_x(std::nullopt);
    const Selection selection = editor.selection();
    const TextPos caret = selection.caret;
    // Turns a direction on the page into one in the text. Right is forward in a left-to-right
    // block and backward in a right-to-left one.
    const bool forward = right != block_rtl(editor, caret.block);
    if (mode == SelectMode::Move && unit == MoveUnit::Cluster && !selection.is_empty()) {
        // Collapsing goes to the edge of the selection on the side of the key, wherever the caret
        // was. Word and line moves, and moves that extend the selection, start from the caret
        // instead.
        editor.place_caret(forward ? selection.end() : selection.start(), SelectMode::Move);
        return;
    }
    // 4-5. A cursor in the block's layout, on the side the caret's affinity gives.
    if (caret.block >= pages.layouts.size() || caret.block >= pages.offset_maps.size() ||
        pages.layouts[caret.block] == nullptr) {
        return;
    }
    const layout::TextLayout& text = *pages.layouts[caret.block];
    const layout::OffsetMap& map = pages.offset_maps[caret.block];
    const std::uint64_t at = layout::locate_map_offset(map, caret.byte);
    const auto& affinity = editor.affinity();
    // Offset 0 has no earlier line within the block, so the caret there belongs to the line it
    // starts.
    const bool upstream = affinity && affinity->upstream && affinity->pos == caret && at != 0;
    const layout::LayoutCursor cursor = layout::make_cursor(text, at, upstream);

    // 6. Move in visual order.
    layout::LayoutCursor moved = cursor;
    switch (unit) {
    case MoveUnit::Cluster:
        moved = layout::move_cursor_cluster(text, cursor, right);
        break;
    case MoveUnit::Word:
        moved = layout::move_cursor_word(text, cursor, right);
        break;
    case MoveUnit::LineEdge:
        moved = layout::move_cursor_line_edge(text, cursor, forward);
        break;
    }

    // 7. Back to the block's text; a move that went nowhere continues in the next block.
    const std::size_t byte = layout::unmap_layout_offset(map, moved.offset);
    TextPos target{caret.block, byte};
    // At a line wrap the same byte can be drawn at the end of one line or the start of the next,
    // so a change of side alone counts as a move. A line-edge move stays in its block even when
    // the caret was already at the edge.
    const bool same_block =
        byte != caret.byte || unit == MoveUnit::LineEdge || moved.upstream != cursor.upstream;
    if (!same_block) {
        const auto& blocks = editor.script().blocks;
        // Going forward enters the next block at its start, going backward enters the previous one
        // at its end. At either end of the document the caret stays put.
        if (forward && caret.block + 1 < blocks.size()) {
            target = {caret.block + 1, 0};
        } else if (!forward && caret.block > 0) {
            target = {caret.block - 1, blocks[caret.block - 1].text.size()};
        } else {
            target = caret;
        }
    }

    // 8. Place, keeping the side within the block.
    editor.place_caret(target, mode);
    // The affinity is set after placing and with the position the editor really took, since it is
    // ignored when the two differ. In another block the side found in this layout would mean
    // nothing.
    if (target.block == caret.block) {
        editor.set_affinity(Affinity{editor.selection().caret, moved.upstream});
    }
}

void move_to_line_edge(Editor& editor, const layout::PaginatedScript& pages, Edge edge,
                       SelectMode mode) {
    const bool rtl = block_rtl(editor, editor.selection().caret.block);
    // Converts the text's start or end into a side of the page: End in a right-to-left block is
    // Left. move_horizontal turns that back into forward, so the caret still reaches the end of
    // the line.
    const bool right = (edge == Edge::End) != rtl;
    move_horizontal(editor, pages, right ? HorizontalDirection::Right : HorizontalDirection::Left,
                    MoveUnit::LineEdge, mode);
}

void move_to_document_edge(Editor& editor, Edge edge, SelectMode mode) {
    editor.place_caret(edge == Edge::End ? end_of_document(editor) : TextPos{0, 0}, mode);
}

} // namespace darv::editor
