#pragma once

// The undo history: undo and redo lists of replaced block ranges with the selection before and
// after each edit. Consecutive typing in one block merges into one entry while the keystrokes
// follow each other within 1.5 seconds; the undo list never holds more than 1000 entries.

#include "darv/core/script.h"
#include "darv/editor/selection.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace darv::editor {

using Instant = std::chrono::steady_clock::time_point;
// The monotonic clock the editor stamps its edits with; tests inject their own.
using Clock = std::function<Instant()>;

inline constexpr std::size_t max_undo_entries = 1000;

// What sort of edit an entry records; only Typing entries ever merge.
enum class EditKind : std::uint8_t {
    Typing = 0,
    Deletion = 1,
    Structure = 2,
    Other = 3,
};

// One edit: `inserted` blocks at `first` replaced the blocks in `removed`.
struct HistoryEntry {
    std::vector<core::Block> removed;
    Instant time{};
    std::size_t first = 0;
    std::size_t inserted = 0;
    Selection selection_before;
    Selection selection_after;
    std::uint64_t tag = 0;
    EditKind kind = EditKind::Other;

    bool operator==(const HistoryEntry&) const = default;
};

struct UndoHistory {
    std::deque<HistoryEntry> undo; // oldest first
    std::deque<HistoryEntry> redo; // most recently undone last
    // The newest undo entry may still absorb typing.
    bool open = false;

    bool operator==(const UndoHistory&) const = default;
};

// Records a new edit: empties the redo list, then merges the entry into the newest one or
// appends it (dropping the oldest entry past the cap).
void history_push(UndoHistory& history, HistoryEntry entry);

// Reverts the newest undo entry on `blocks`; gives the selection to restore, or none when there
// is nothing to undo.
std::optional<Selection> history_undo_step(UndoHistory& history, std::vector<core::Block>& blocks);

// Re-applies the newest redo entry; gives the selection after the redone edit.
std::optional<Selection> history_redo_step(UndoHistory& history, std::vector<core::Block>& blocks);

} // namespace darv::editor
