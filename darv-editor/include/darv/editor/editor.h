#pragma once

// The Editor is the editable document: the script together with its undo history, the selection,
// the change counter and the memo caches keyed by it. Every change of the blocks goes through
// replace_blocks, which records one undo entry, hands a removed page lock on, marks revisions,
// places the caret and advances the change counter.
//
// Invariants: the script has at least one block; anchor and caret lie inside the document on
// character boundaries; the change counter only grows. Positions passed in by callers are
// clamped to the document and moved back to a character boundary. The engine reports no errors:
// operations that refuse return false and record nothing.

#include "darv/core/replaced_blocks.h"
#include "darv/core/script.h"
#include "darv/editor/block_signature.h"
#include "darv/editor/block_words.h"
#include "darv/editor/find.h"
#include "darv/editor/history.h"
#include "darv/editor/scenes.h"
#include "darv/editor/selection.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace darv::core {
struct CharacterStat;
struct PlaceStat;
} // namespace darv::core

namespace darv::editor {

// The caret block as it would be with the selection removed, the block range [first, end) it
// replaces and the caret offset in it.
struct SplitBlock {
    core::Block block;
    std::size_t first = 0;
    std::size_t end = 0;
    std::size_t offset = 0;
};

// One numbered page of the current pagination: the block the page starts with and its label.
struct PageLockEntry {
    std::size_t block = 0;
    std::string label;
    bool continued = false;

    bool operator==(const PageLockEntry&) const = default;
};

// What add_alternate did: whether a version was kept, and the block's number of versions then.
struct AlternateAdded {
    bool done = false;
    std::uint64_t versions = 0;

    explicit operator bool() const { return done; }
    bool operator==(const AlternateAdded&) const = default;
};

// Which way Tab steps through the element kinds: forward with Tab, back with Shift+Tab.
enum class TabDirection : std::uint8_t { Forward = 0, Backward = 1 };

using CharacterList = std::shared_ptr<const std::vector<core::CharacterStat>>;
using PlaceList = std::shared_ptr<const std::vector<core::PlaceStat>>;

class Editor {
public:
    // A script without blocks gets one empty scene heading. Cheap: no layout, no caches filled.
    explicit Editor(core::Script script = {});

    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
    Editor(Editor&&) = default;
    Editor& operator=(Editor&&) = default;

    // --- State -----------------------------------------------------------------------------

    const core::Script& script() const { return m_script; }
    // Settings are changed by the application outside the history (paper, numerals, revision
    // level, marking). New settings count as one change of the document, so the document is
    // unsaved afterwards and the autosave, which writes each change once, writes them too.
    void set_settings(core::ScriptSettings settings);

    const UndoHistory& history() const { return m_history; }
    const Selection& selection() const { return m_selection; }
    const std::optional<float>& preferred_x() const { return m_preferred_x; }
    void set_preferred_x(std::optional<float> x) { m_preferred_x = x; }
    const std::optional<Affinity>& affinity() const { return m_affinity; }
    void set_affinity(std::optional<Affinity> affinity) { m_affinity = affinity; }
    const std::optional<core::Emphasis>& pending_emphasis() const { return m_pending_emphasis; }

    // The document's revision counter: +1 on every change made through the engine.
    std::uint64_t change_count() const { return m_change_count; }
    std::uint64_t revision() const { return m_change_count; }
    // The change count when the document was last written; the application stores into it,
    // and 2^64 - 1 marks a freshly installed document as unsaved.
    std::uint64_t saved_change_count() const { return m_saved_change_count; }
    std::uint64_t saved_revision() const { return m_saved_change_count; }
    void set_saved_change_count(std::uint64_t value) { m_saved_change_count = value; }
    void set_saved_revision(std::uint64_t value) { m_saved_change_count = value; }
    bool has_unsaved_changes() const { return m_change_count != m_saved_change_count; }

    // Never the same for two editors; kept when an editor is moved. A change count means
    // something only together with the editor it came from.
    std::uint64_t serial() const { return m_serial; }
    // The blocks replaced since the change count was `change_count`, all those edits merged into
    // one change (empty when nothing changed); none when the editor cannot tell: the count is
    // not one it has had, a change since touched the document in another way, or it is older
    // than the edits it remembers. Blocks outside the change are exactly what they were then.
    std::optional<core::ReplacedBlocks> blocks_replaced_since(std::uint64_t change_count) const;

    // The monotonic clock that stamps history entries.
    void set_clock(Clock clock);

    // The position clamped to the document and moved back to a character boundary.
    TextPos clamp(TextPos pos) const;
    // Index of the block an operation reading the caret uses.
    std::size_t caret_block() const;

    // --- Caret placement -------------------------------------------------------------------

    // The common placement every caret move ends with: clears the pending emphasis, the
    // affinity and the history's open flag; the anchor follows unless extending.
    void place_caret(TextPos pos, SelectMode mode);
    void set_caret(std::size_t block, std::size_t byte, SelectMode mode);
    // Both ends clamped; clears the pending emphasis and the open flag.
    void set_selection(std::size_t anchor_block, std::size_t anchor_byte, std::size_t caret_block,
                       std::size_t caret_byte);
    void set_selection(TextPos anchor, TextPos caret);
    void set_selection(const Selection& selection);
    void select_all();

    // --- The edit primitive and the history ------------------------------------------------

    // Replaces blocks [first, end) by `blocks` and places the collapsed caret at
    // (caret_block, caret_byte) of the new document. Requires first <= end <= block count and
    // at least one block left.
    void replace_blocks(std::size_t first, std::size_t end, std::vector<core::Block> blocks,
                        std::size_t caret_block, std::size_t caret_byte, EditKind kind);

    bool undo();
    bool redo();
    std::uint64_t undo_tag() const;
    std::uint64_t redo_tag() const;
    // Ties the newest undo step to `tag`; pushes an empty marker step first when nothing was
    // edited since the caller read `expected` from change_count.
    void tag_history(std::uint64_t tag, std::uint64_t expected);

    // --- Reading ---------------------------------------------------------------------------

    core::BlockKind current_kind() const;
    std::uint64_t word_count() const;
    CharacterList character_stats() const;
    PlaceList places() const;

    // --- Typing, deletion, paste and clipboard text ----------------------------------------

    SplitBlock split_at_selection() const;
    void insert_str(std::string_view text, EditKind kind);
    void type_text(std::string_view text);
    void insert_line_break();
    void insert_multiline(std::string_view text);
    void delete_selection();
    void delete_range_in_block(std::size_t block, std::size_t start, std::size_t end);
    void replace_in_block(std::size_t block, std::size_t start, std::size_t end,
                          std::string_view text);
    void delete_backward();
    void delete_forward();
    void delete_word_backward();
    std::string selected_text() const;
    std::string cut_selection();

    // --- Element kinds, Enter and Tab, dual dialogue ---------------------------------------

    void set_kind(core::BlockKind kind);
    void tab(TabDirection direction);
    void enter();
    bool toggle_dual_dialogue();

    // --- Emphasis --------------------------------------------------------------------------

    // `flag` has exactly one of the three flags set.
    void toggle_emphasis(core::Emphasis flag);
    bool selection_has_emphasis(core::Emphasis flag) const;
    core::Emphasis emphasis_at_caret() const;
    core::Emphasis emphasis_state() const;

    // --- Scenes ----------------------------------------------------------------------------

    std::vector<SceneRange> scene_ranges() const;
    bool move_scene(std::size_t scene, SceneDirection direction);
    bool move_current_scene(SceneDirection direction);
    // Moves scene `from` directly before scene `to`; `to` equal to the scene count means last.
    bool move_scene_to(std::size_t from, std::size_t to);
    bool omit_scene(std::size_t scene, std::string_view omitted_text);
    // Tag byte 0 to 4, or 5 (or any other value) for none.
    void set_scene_tag(std::size_t block, std::uint8_t tag);

    // --- Page locks, scene-number locks and revision marks ---------------------------------

    bool lock_pages(const std::vector<PageLockEntry>& pages);
    bool unlock_pages();
    bool lock_scene_numbers();
    bool unlock_scene_numbers();
    bool clear_revision_marks();
    // One flag per current block: whether it differs from `older`.
    std::vector<bool> mark_changes_since(const std::vector<core::Block>& older);
    std::vector<bool> mark_changes_since(const core::Script& older);

    // --- Comments, alternates and notes ----------------------------------------------------

    bool add_comment(std::size_t block, core::Comment comment);
    void remove_comment(std::size_t block, std::size_t comment);
    AlternateAdded add_alternate(std::size_t block);
    void choose_alternate(std::size_t block, std::uint64_t version);
    void cycle_alternate(std::size_t block, std::int64_t step);
    void remove_alternate(std::size_t block, std::uint64_t version);
    void set_block_note(std::size_t block, std::string_view note);

    // --- Find and replace ------------------------------------------------------------------

    void select_range(const FindMatch& match);
    void replace_all(const std::vector<FindMatch>& matches, std::string_view replacement);
    // Renames the character in cues and text, keeping each occurrence's case pattern; gives
    // the number of places changed.
    std::size_t rename_character(std::string_view old_name, std::string_view new_name);

    // --- Outside the history: title page, character notes, writing log --------------------

    void set_title_field(std::string_view key, std::string_view value);
    void set_character_note(std::string_view name, std::string_view note);
    // Records the current word total plus `extra` in the writing log under `day`.
    void log_writing(std::string_view day, std::size_t hour, std::uint64_t extra);
    // shift_counts on this script's writing log.
    void shift_writing_counts(std::string_view day, std::int64_t delta);

private:
    // The whole-script rewrite of the lock and mark operations: one Structure step, never
    // marking revisions itself; false when no block would change.
    bool rewrite_all(std::vector<core::Block> blocks);
    void replace_one(std::size_t block, core::Block replacement, EditKind kind);
    Instant now() const;
    bool restore_history_step(std::optional<Selection> restore,
                              std::optional<core::ReplacedBlocks> change);
    // Notes the change the change count just advanced for.
    void record_replaced_blocks(core::ReplacedBlocks change);
    // The blocks replaced since `at`, when it is set and the edits since are all remembered.
    std::optional<core::ReplacedBlocks> replaced_since(const std::optional<std::uint64_t>& at) const;
    const std::vector<std::uint64_t>& current_block_words() const;

    core::Script m_script;
    UndoHistory m_history;
    std::optional<float> m_preferred_x;
    std::optional<Affinity> m_affinity;
    Selection m_selection;
    std::uint64_t m_change_count = 0;
    std::uint64_t m_saved_change_count = 0;
    std::uint64_t m_serial = 0;
    // The block changes of the last edits, each with the change count it advanced to. A count
    // missing from it changed something other than blocks, or blocks in a way not recorded.
    std::deque<std::pair<std::uint64_t, core::ReplacedBlocks>> m_replaced_blocks;
    // Memo caches, filled from const views and keyed by the change count.
    mutable std::optional<std::pair<std::uint64_t, std::uint64_t>> m_word_count_cache;
    // Each block's words, counted again only where a block changed.
    mutable BlockWords m_block_words;
    // The change counts the word counts and the two signatures were last brought up to: what
    // the edits since then replaced is all that is read again.
    mutable std::optional<std::uint64_t> m_block_words_at;
    mutable std::optional<std::uint64_t> m_characters_at;
    mutable std::optional<std::uint64_t> m_places_at;
    mutable std::optional<std::pair<std::uint64_t, CharacterList>> m_characters_cache;
    mutable std::optional<std::pair<std::uint64_t, PlaceList>> m_places_cache;
    // What each list was collected from: a change that leaves it alone keeps the list.
    mutable BlockSignature m_characters_signature;
    mutable BlockSignature m_places_signature;
    std::optional<core::Emphasis> m_pending_emphasis;
    Clock m_clock;
};

} // namespace darv::editor
