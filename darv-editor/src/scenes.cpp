/*
 * Finds the scenes of a script and moves, omits or colour-tags them. A scene runs from its heading
 * to the next heading or the end of the block list; blocks before the first heading belong to no
 * scene. The ranges are worked out afresh for each move or omission, so a scene index is a
 * position in the current list. Each change is built from copies and handed over in one call to
 * replace_blocks or replace_one, with the kind of undo step. Moves and omissions also say where
 * the caret lands, and return false when they change nothing.
 */
#include "darv/editor/scenes.h"

#include "darv/editor/editor.h"
#include "offsets.h"

#include <darv/core/scene_labels.h>

#include <algorithm>
#include <utility>

namespace darv::editor {

std::vector<std::size_t> scene_heading_indices(const std::vector<core::Block>& blocks) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind == core::BlockKind::SceneHeading) {
            indices.push_back(i);
        }
    }
    return indices;
}

// Neighbouring ranges touch, so a run of scenes is one unbroken stretch that a move can replace in
// a single call. With headings at 2 and 5 in 9 blocks the ranges are 2 to 5 and 5 to 9, ends
// excluded.
std::vector<SceneRange> scene_ranges(const std::vector<core::Block>& blocks) {
    std::vector<std::size_t> headings = scene_heading_indices(blocks);
    std::vector<SceneRange> ranges;
    ranges.reserve(headings.size());
    for (std::size_t k = 0; k < headings.size(); ++k) {
        std::size_t end = k + 1 < headings.size() ? headings[k + 1] : blocks.size();
        ranges.push_back({headings[k], end});
    }
    return ranges;
}

std::vector<SceneRange> Editor::scene_ranges() const {
    return editor::scene_ranges(m_script.blocks);
}

bool Editor::move_scene(std::size_t scene, SceneDirection direction) {
    // j is the lower scene of the pair to swap: moving scene 2 down and moving scene 3 up both
    // give 3.
    std::size_t j = scene;
    if (direction == SceneDirection::Down) {
        j = scene + 1;
    } else if (scene == 0) {
        return false;
    }
    std::vector<SceneRange> ranges = scene_ranges();
    // scene + 1 wraps to 0 for the largest index, so 0 is ruled out before j - 1 is used.
    if (j == 0 || j >= ranges.size()) {
        return false;
    }
    SceneRange a = ranges[j - 1];
    SceneRange b = ranges[j];
    const std::vector<core::Block>& doc = m_script.blocks;
    std::vector<core::Block> blocks(doc.begin() + static_cast<std::ptrdiff_t>(b.start),
                                    doc.begin() + static_cast<std::ptrdiff_t>(b.end));
    blocks.insert(blocks.end(), doc.begin() + static_cast<std::ptrdiff_t>(a.start),
                  doc.begin() + static_cast<std::ptrdiff_t>(a.end));

    // The caret stays with its block. With a at 2 to 5 and b at 5 to 7, a caret in block 3 goes to
    // 5 and one in block 6 goes to 3.
    TextPos caret = m_selection.caret;
    if (caret.block >= a.start && caret.block < a.end) {
        caret.block += b.end - b.start;
    } else if (caret.block >= b.start && caret.block < b.end) {
        caret.block -= a.end - a.start;
    }
    replace_blocks(a.start, b.end, std::move(blocks), caret.block, caret.byte, EditKind::Structure);
    return true;
}

// A caret ahead of the first heading is in no scene, so nothing moves.
bool Editor::move_current_scene(SceneDirection direction) {
    std::vector<SceneRange> ranges = scene_ranges();
    std::size_t caret = m_selection.caret.block;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (caret >= ranges[i].start && caret < ranges[i].end) {
            return move_scene(i, direction);
        }
    }
    return false;
}

// `to` names a gap: the scene lands in front of scene `to`, and the scene count means the end of
// the script. The gaps on either side of the scene itself would leave it in place and are refused.
bool Editor::move_scene_to(std::size_t from, std::size_t to) {
    std::vector<SceneRange> ranges = scene_ranges();
    std::size_t count = ranges.size();
    if (from == to || from >= count || to > count || to == from + 1) {
        return false;
    }
    SceneRange moved = ranges[from];
    // Old block indices in their new sequence, for the affected stretch only. With scenes at 0 to
    // 2, 2 to 5 and 5 to 6, moving scene 0 to gap 2 gives 2, 3, 4, 0, 1, and a caret in block 1
    // ends in block 4.
    std::vector<std::size_t> order;
    std::size_t region_start = 0;
    std::size_t region_end = 0;
    auto append = [&order](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            order.push_back(i);
        }
    };
    if (from < to) {
        std::size_t target = to == count ? m_script.blocks.size() : ranges[to].start;
        region_start = moved.start;
        region_end = target;
        append(moved.end, target);
        append(moved.start, moved.end);
    } else {
        std::size_t target = ranges[to].start;
        region_start = target;
        region_end = moved.end;
        append(moved.start, moved.end);
        append(target, moved.start);
    }

    std::vector<core::Block> blocks;
    blocks.reserve(order.size());
    TextPos caret = m_selection.caret;
    std::size_t new_caret_block = caret.block;
    for (std::size_t k = 0; k < order.size(); ++k) {
        blocks.push_back(m_script.blocks[order[k]]);
        if (order[k] == caret.block) {
            new_caret_block = region_start + k;
        }
    }
    replace_blocks(region_start, region_end, std::move(blocks), new_caret_block, caret.byte,
                   EditKind::Structure);
    return true;
}

bool Editor::omit_scene(std::size_t scene, std::string_view raw_text) {
    const std::string omitted_text = valid_utf8(raw_text);
    std::vector<SceneRange> ranges = scene_ranges();
    if (scene >= ranges.size()) {
        return false;
    }
    auto [n, a] = ranges[scene];
    const std::vector<core::Block>& doc = m_script.blocks;

    // With locked numbers the scene shrinks to a lone heading that keeps its number. One already
    // in that form returns false instead of adding an undo step.
    if (m_script.has_locked_scene_numbers()) {
        if (a - n == 1 && doc[n].text == omitted_text) {
            return false;
        }
        core::Block omitted = core::make_block(core::BlockKind::SceneHeading, omitted_text);
        omitted.scene_number = doc[n].scene_number;
        std::vector<core::Block> blocks;
        blocks.push_back(std::move(omitted));
        replace_blocks(n, a, std::move(blocks), n, 0, EditKind::Other);
        return true;
    }

    if (n > 0) {
        // The caret goes to the end of the block before the scene; the scene's blocks go, and
        // a page lock among them passes to the block after the scene.
        std::size_t caret_byte = doc[n - 1].text.size();
        replace_blocks(n, a, {}, n - 1, caret_byte, EditKind::Other);
    } else if (a < doc.size()) {
        // The block after the scene moves up into its place; a page lock of the omitted
        // heading lands on it, where the scene began.
        replace_blocks(0, a, {}, 0, 0, EditKind::Other);
    } else {
        // The scene was the whole script, so an empty heading takes its place and the block list
        // is not left empty.
        std::vector<core::Block> blocks;
        blocks.push_back(core::make_block(core::BlockKind::SceneHeading));
        replace_blocks(0, a, std::move(blocks), 0, 0, EditKind::Other);
    }
    return true;
}

void Editor::set_scene_tag(std::size_t block, std::uint8_t tag) {
    if (block >= m_script.blocks.size()) {
        return;
    }
    const core::Block& heading = m_script.blocks[block];
    if (heading.kind != core::BlockKind::SceneHeading) {
        return;
    }
    // A byte that gives no colour yields an empty optional, which clears the tag.
    std::optional<core::TagColour> colour = core::tag_colour_from_byte(tag);
    if (heading.tag == colour) {
        return;
    }
    core::Block copy = heading;
    copy.tag = colour;
    replace_one(block, std::move(copy), EditKind::Other);
}

} // namespace darv::editor
