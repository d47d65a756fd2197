// Page locks, scene-number locks and revision marks: whole-script rewrites of per-block values,
// each one undo step that never marks blocks as revised by itself.

#include "darv/editor/editor.h"

#include <darv/core/diff.h>
#include <darv/core/scene_labels.h>
#include <darv/core/text.h>

#include <utility>

namespace darv::editor {

// Puts in a full new set of blocks. Equal blocks return false before anything is recorded, so a
// lock or unlock that changes nothing adds no undo step.
bool Editor::rewrite_all(std::vector<core::Block> blocks) {
    if (blocks == m_script.blocks) {
        return false;
    }
    // Switched off around the edit, so that replace_blocks does not take rewritten locks and
    // numbers for changed text. The user's setting is put back straight after.
    bool marking = m_script.settings.mark_revisions;
    m_script.settings.mark_revisions = false;
    TextPos caret = m_selection.caret;
    replace_blocks(0, m_script.blocks.size(), std::move(blocks), caret.block, caret.byte,
                   EditKind::Structure);
    m_script.settings.mark_revisions = marking;
    return true;
}

// Replaces the whole set of locks: a block that no entry names loses its lock. If several entries
// name the same block, the first one counts.
bool Editor::lock_pages(const std::vector<PageLockEntry>& pages) {
    std::vector<core::Block> blocks = m_script.blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].page_lock.reset();
        for (const PageLockEntry& page : pages) {
            if (page.block == i) {
                blocks[i].page_lock = core::PageLock{page.label, page.continued};
                break;
            }
        }
    }
    return rewrite_all(std::move(blocks));
}

bool Editor::unlock_pages() {
    std::vector<core::Block> blocks = m_script.blocks;
    for (core::Block& block : blocks) {
        block.page_lock.reset();
    }
    return rewrite_all(std::move(blocks));
}

bool Editor::lock_scene_numbers() {
    // The labels are worked out before any number is reset, and from the script rather than the
    // copy, so the numbers locked in are the ones in force now.
    std::vector<std::string> labels = core::scene_labels(m_script);
    std::vector<core::Block> blocks = m_script.blocks;
    std::size_t next = 0;
    for (core::Block& block : blocks) {
        block.scene_number.reset();
        if (block.kind == core::BlockKind::SceneHeading) {
            if (next < labels.size()) {
                block.scene_number = labels[next];
            }
            // Counts each scene heading even when the labels have run out; the headings left over
            // end up without a number.
            ++next;
        }
    }
    return rewrite_all(std::move(blocks));
}

bool Editor::unlock_scene_numbers() {
    std::vector<core::Block> blocks = m_script.blocks;
    for (core::Block& block : blocks) {
        block.scene_number.reset();
    }
    return rewrite_all(std::move(blocks));
}

bool Editor::clear_revision_marks() {
    std::vector<core::Block> blocks = m_script.blocks;
    for (core::Block& block : blocks) {
        block.revision.reset();
    }
    return rewrite_all(std::move(blocks));
}

std::vector<bool> Editor::mark_changes_since(const std::vector<core::Block>& older) {
    std::vector<bool> flags = core::changed_block_flags(older, m_script.blocks).flags;
    // One flag for each current block is needed by the loop below; any the comparison did not
    // supply count as changed.
    flags.resize(m_script.blocks.size(), true);
    // Level 0 is raised to 1 before the marks are set. This changes the settings and not the
    // blocks, so it is counted as a change here and undo does not bring it back.
    if (m_script.settings.revision == 0) {
        m_script.settings.revision = 1;
        ++m_change_count;
    }
    std::uint8_t level = m_script.settings.revision;
    std::vector<core::Block> blocks = m_script.blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Blocks of white space alone get no mark, yet the returned flags still report them as
        // changed. Unchanged blocks lose the mark they had.
        bool visible = !core::trim_white_space(blocks[i].text).empty();
        if (flags[i] && visible) {
            blocks[i].revision = level;
        } else {
            blocks[i].revision.reset();
        }
    }
    rewrite_all(std::move(blocks));
    return flags;
}

std::vector<bool> Editor::mark_changes_since(const core::Script& older) {
    return mark_changes_since(older.blocks);
}

} // namespace darv::editor
