#pragma once

// Lists drawn from the script that the view reads on every frame: where the scene headings
// stand, the rail row height each one takes, the scene labels and the blocks that lock a page.
// Walking every block for them on each frame grew with the script, so they are kept from one
// change to the next: what the editor replaced since the index was last brought up to date is
// all that is read again, and the blocks after it only move their indices. The result always
// equals a whole collection (`ScriptIndex::collect`).

#include <darv/core/replaced_blocks.h>
#include <darv/core/script.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace darv::editor {
class Editor;
}

namespace darv::app {

struct ScriptIndex {
    // The block index of each scene heading, in order.
    std::vector<std::size_t> headings;
    // The rail row height of each heading: taller where the place reads right to left.
    std::vector<float> row_heights;
    // Whether each heading holds a locked scene number that is not empty.
    std::vector<bool> locked_numbers;
    // Whether each heading has no words yet: the rail titles it in the interface's language.
    std::vector<bool> blank_headings;
    // The label of each scene (`core::scene_labels`).
    std::vector<std::string> labels;
    // The blocks that carry a page lock, in order.
    std::vector<std::size_t> page_locks;
    // The character cue blocks, in order.
    std::vector<std::size_t> cues;
    // The upper-cased character name of each cue, beside `cues`: empty for a cue with no name.
    std::vector<std::string> cue_names;
    // How many cues each name has; a cue with no name is not counted.
    std::unordered_map<std::string, std::size_t> cue_counts;

    // What the index was collected from: the editor's serial and its change count.
    bool collected = false;
    std::size_t blocks = 0;
    std::uint64_t editor_serial = 0;
    std::uint64_t change = 0;

    // The index of `script` collected whole.
    static ScriptIndex collect(const core::Script& script);

    // Brings the index up to date with the editor: from the blocks replaced since it was last
    // brought up to date when the editor can tell them, whole otherwise.
    void follow(const editor::Editor& editor);

    // The ordinal of the nearest scene heading at or before `block`; none before the first.
    std::optional<std::uint64_t> scene_at_or_before(std::size_t block) const;
    bool has_page_locks() const { return !page_locks.empty(); }
    // How many cues name `upper_name` (upper-cased as `cue_names` are).
    std::size_t cues_named(const std::string& upper_name) const;

    // The script's character names as a cue in `block` is offered them
    // (`editor::ranked_character_names`), read from the cues alone and kept until an edit
    // changes a cue other than that block: typing a name counts no cue again.
    const std::vector<std::string>& ranked_names(const core::Script& script,
                                                 std::size_t block) const;

    bool operator==(const ScriptIndex& other) const {
        return headings == other.headings && row_heights == other.row_heights &&
               locked_numbers == other.locked_numbers && blank_headings == other.blank_headings &&
               labels == other.labels && page_locks == other.page_locks && cues == other.cues &&
               cue_names == other.cue_names && cue_counts == other.cue_counts;
    }

private:
    // The ranked names last given: every named cue but `except`'s (every one when none).
    struct RankedNames {
        std::optional<std::size_t> except;
        std::vector<std::string> names;
    };
    mutable std::optional<RankedNames> m_ranked;

    // Takes in one change of the blocks; false when the range does not fit what is kept.
    bool apply(const core::Script& script, const core::ReplacedBlocks& replaced);
    // Keeps the ranked names through a change where the cues they count held.
    void keep_ranked_names(const core::Script& script, const core::ReplacedBlocks& replaced,
                           bool cues_touched);
};

// A scene heading's rail row height.
float rail_row_height(const core::Block& heading);

} // namespace darv::app
