#include "panels/notes_watch.h"

#include "app/state.h"

#include <optional>

namespace darv::app::panels {

namespace {

// Where the watched paragraph stands now, in this order: at its old index; shifted by the
// change in block count; the one block anywhere equal to it; at its old index when the count is
// unchanged (the paragraph itself was edited in place). None when it cannot be told.
std::optional<std::uint64_t> follow(const std::vector<core::Block>& blocks,
                                    const WatchedBlock& seen, std::uint64_t old_count) {
    const std::uint64_t n = blocks.size();
    if (seen.index < n && blocks[seen.index] == seen.block)
        return seen.index;
    const std::int64_t shift = std::int64_t(n) - std::int64_t(old_count);
    const std::int64_t shifted = std::int64_t(seen.index) + shift;
    if (shift != 0 && shifted >= 0 && std::uint64_t(shifted) < n &&
        blocks[std::uint64_t(shifted)] == seen.block)
        return std::uint64_t(shifted);
    std::optional<std::uint64_t> found;
    for (std::uint64_t i = 0; i < n; ++i) {
        if (blocks[i] != seen.block)
            continue;
        if (found)
            return shift == 0 && seen.index < n ? std::optional(seen.index) : std::nullopt;
        found = i;
    }
    if (found)
        return found;
    if (shift == 0 && seen.index < n)
        return seen.index;
    return std::nullopt;
}

// Follows one index; false when its paragraph is gone.
bool keep(std::uint64_t& index, std::optional<WatchedBlock>& seen,
          const std::vector<core::Block>& blocks, std::uint64_t old_count, bool script_changed) {
    if (script_changed && seen && seen->index == index) {
        std::optional<std::uint64_t> now = follow(blocks, *seen, old_count);
        if (!now)
            return false;
        index = *now;
    }
    if (index >= blocks.size())
        return false;
    if (!seen || seen->index != index || script_changed)
        seen = WatchedBlock{index, blocks[index]};
    return true;
}

} // namespace

void follow_script_edits(App& app) {
    BlockWatch& w = app.side.watch;
    const std::vector<core::Block>& blocks = app.editor.script().blocks;
    const bool changed = w.revision != app.editor.revision() || w.block_count != blocks.size();

    if (app.side.scene_note_target) {
        if (!keep(*app.side.scene_note_target, w.scene_note, blocks, w.block_count, changed))
            app.side.scene_note_target.reset();
    } else {
        w.scene_note.reset();
    }

    CommentComposer& c = app.side.comment_composer;
    if (c.block) {
        if (!keep(*c.block, w.comment_target, blocks, w.block_count, changed)) {
            // Closed with its text kept in the area; nothing is attached to another paragraph.
            c.block.reset();
            c.editing.reset();
            c.quote.reset();
        }
    } else {
        w.comment_target.reset();
    }
    if (c.block && c.editing) {
        const std::optional<WatchedBlock> before = w.comment_edit;
        const bool tracked = before && before->index == c.edit_block;
        if (!keep(c.edit_block, w.comment_edit, blocks, w.block_count, changed)) {
            c.editing.reset();
        } else if (changed && tracked) {
            // The edited comment must still be the one that was opened; its body and flag may
            // have changed, what it quotes and when it was made may not.
            const auto& was = before->block.comments;
            const auto& now = blocks[c.edit_block].comments;
            const std::uint64_t k = *c.editing;
            if (k >= was.size() || k >= now.size() || was[k].quote != now[k].quote ||
                was[k].author != now[k].author || was[k].day != now[k].day)
                c.editing.reset();
        }
        if (!c.editing)
            w.comment_edit.reset();
    } else {
        w.comment_edit.reset();
    }

    if (app.overlays.alternates_target) {
        if (!keep(*app.overlays.alternates_target, w.alternates, blocks, w.block_count, changed))
            app.overlays.alternates_target.reset();
    } else {
        w.alternates.reset();
    }

    w.revision = app.editor.revision();
    w.block_count = blocks.size();
}

} // namespace darv::app::panels
