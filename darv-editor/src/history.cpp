/*
 * Keeps undo and redo as two stacks of entries, each holding the blocks an edit removed and the
 * number it put in their place. A step pops the newest entry of one stack, swaps its blocks into
 * the script and pushes the inverse onto the other, so one swap serves both directions. Entries
 * must be applied newest first, because their indices fit only the script as that edit left it. A
 * new edit empties redo, and may join the newest entry while the history is open.
 */
#include "darv/editor/history.h"

#include "splice.h"

#include <cassert>
#include <iterator>
#include <utility>

namespace darv::editor {
namespace {

// Keystrokes merge while each follows the last within 1.5 seconds; a clock that ran backwards
// counts as no time at all.
bool within_merge_window(Instant earlier, Instant later) {
    if (later <= earlier) {
        return true;
    }
    auto difference = later - earlier;
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(difference);
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(difference - seconds);
    // The cast drops the fraction: 1.4 seconds gives 1 second and 400,000,000 nanoseconds and
    // merges, while exactly 1.5 seconds does not.
    return seconds.count() == 0 || (seconds.count() == 1 && nanos.count() < 500'000'000);
}

bool merges(const UndoHistory& history, const HistoryEntry& entry) {
    if (!history.open || entry.kind != EditKind::Typing || history.undo.empty()) {
        return false;
    }
    const HistoryEntry& newest = history.undo.back();
    // Both edits must replace the same single block, and the selection must be just where the last
    // keystroke left it. Moving the caret in between therefore starts a new entry.
    return newest.kind == EditKind::Typing && newest.first == entry.first && newest.inserted == 1 &&
           entry.inserted == 1 && entry.removed.size() == 1 &&
           newest.selection_after == entry.selection_before &&
           within_merge_window(newest.time, entry.time);
}

// Puts `entry.removed` in place of `entry.inserted` blocks at `entry.first` and gives the
// inverse entry.
HistoryEntry apply_inverse(HistoryEntry entry, std::vector<core::Block>& blocks) {
    assert(entry.first <= blocks.size() && entry.inserted <= blocks.size() - entry.first);
    // Counted before the blocks are moved out below; the inverse needs it to know how many to take
    // away again.
    std::size_t put_back = entry.removed.size();
    std::vector<core::Block> taken =
        splice_blocks(blocks, entry.first, entry.inserted, std::move(entry.removed));

    HistoryEntry inverse;
    inverse.removed = std::move(taken);
    inverse.time = entry.time;
    inverse.first = entry.first;
    inverse.inserted = put_back;
    // Swapped so that each step can restore selection_before, whichever stack the entry came from.
    inverse.selection_before = entry.selection_after;
    inverse.selection_after = entry.selection_before;
    inverse.tag = entry.tag;
    inverse.kind = entry.kind;
    return inverse;
}

} // namespace

void history_push(UndoHistory& history, HistoryEntry entry) {
    history.redo.clear();
    if (merges(history, entry)) {
        HistoryEntry& newest = history.undo.back();
        // The older entry keeps its removed block and its selection_before, so one undo goes back
        // to before the first keystroke of the run. The incoming entry's removed block is a state
        // in between and is dropped.
        newest.selection_after = entry.selection_after;
        newest.time = entry.time;
        history.open = true;
        return;
    }
    if (history.undo.size() >= max_undo_entries) {
        history.undo.pop_front();
    }
    history.undo.push_back(std::move(entry));
    history.open = true;
}

std::optional<Selection> history_undo_step(UndoHistory& history, std::vector<core::Block>& blocks) {
    if (history.undo.empty()) {
        return std::nullopt;
    }
    HistoryEntry entry = std::move(history.undo.back());
    history.undo.pop_back();
    Selection restore = entry.selection_before;
    history.redo.push_back(apply_inverse(std::move(entry), blocks));
    // Typing after a step must not merge into an entry that was there before it.
    history.open = false;
    return restore;
}

std::optional<Selection> history_redo_step(UndoHistory& history, std::vector<core::Block>& blocks) {
    if (history.redo.empty()) {
        return std::nullopt;
    }
    HistoryEntry entry = std::move(history.redo.back());
    history.redo.pop_back();
    Selection restore = entry.selection_before;
    history.undo.push_back(apply_inverse(std::move(entry), blocks));
    history.open = false;
    return restore;
}

} // namespace darv::editor
