/*
 * Owns a script with its selection and undo history, and answers questions about it from caches.
 * Edits to blocks go through replace_blocks, which splices, moves the caret, raises
 * m_change_count, records the replaced range and pushes a history entry; undo and redo raise the
 * count and record their range as well. Word counts, characters and places are computed when asked
 * for and stamped with the count they belong to. When every change since a stamp has its range
 * recorded, they are updated from the merged range, otherwise from the whole script.
 */
#include "darv/editor/editor.h"

#include "splice.h"

#include <darv/core/heading.h>
#include <darv/core/scene_labels.h>
#include <darv/core/stats.h>
#include <darv/core/text.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <iterator>
#include <utility>

namespace darv::editor {

namespace {

// Edits remembered for telling what changed since a pagination: one per keystroke, far more
// than come between two paginations.
constexpr std::size_t remembered_replacements = 256;

std::uint64_t next_editor_serial() {
    // The atomic counter gives a different number to each call, even from several threads,
    // starting at 1.
    static std::atomic<std::uint64_t> serials{0};
    return ++serials;
}

} // namespace

Editor::Editor(core::Script script)
    : m_script(std::move(script)), m_serial(next_editor_serial()),
      // The cast list reads each cue's name and counts each speech's words; the places list
      // reads the place each heading names.
      m_characters_signature(
          {core::BlockKind::Character},
          [](std::string_view cue) { return std::optional(std::string(core::character_key(cue))); },
          {core::BlockKind::Dialogue, core::BlockKind::Lyric}),
      m_places_signature({core::BlockKind::SceneHeading}, core::heading_place, {}),
      m_clock([] { return std::chrono::steady_clock::now(); }) {
    // Scripts come from files and other programs; the engine only ever holds well-formed text.
    core::make_valid_utf8(m_script);
    // The script must keep at least one block: clamp, caret_block and select_all take size() - 1,
    // which would wrap around on an empty script. replace_blocks asserts the same rule.
    if (m_script.blocks.empty()) {
        m_script.blocks.push_back(core::make_block(core::BlockKind::SceneHeading));
    }
}

void Editor::set_clock(Clock clock) {
    m_clock = std::move(clock);
}

Instant Editor::now() const {
    return m_clock();
}

// Turns a position into one that exists: a block past the end becomes the last block, and the byte
// is brought to a character boundary of that block, so later cuts never split a character.
TextPos Editor::clamp(TextPos pos) const {
    std::size_t block = std::min(pos.block, m_script.blocks.size() - 1);
    return {block, core::floor_char_boundary(m_script.blocks[block].text, pos.byte)};
}

std::size_t Editor::caret_block() const {
    return std::min(m_selection.caret.block, m_script.blocks.size() - 1);
}

void Editor::place_caret(TextPos pos, SelectMode mode) {
    // Emphasis chosen for the text typed next belongs to the old caret position, so moving the
    // caret drops it.
    m_pending_emphasis.reset();
    m_affinity.reset();
    TextPos clamped = clamp(pos);
    // In the other mode the anchor stays where it was, which stretches the selection to the new
    // caret.
    if (mode == SelectMode::Move) {
        m_selection.anchor = clamped;
    }
    m_selection.caret = clamped;
    m_history.open = false;
}

void Editor::set_caret(std::size_t block, std::size_t byte, SelectMode mode) {
    place_caret({block, byte}, mode);
}

void Editor::set_selection(std::size_t anchor_block, std::size_t anchor_byte,
                           std::size_t caret_block, std::size_t caret_byte) {
    set_selection(TextPos{anchor_block, anchor_byte}, TextPos{caret_block, caret_byte});
}

void Editor::set_selection(TextPos anchor, TextPos caret) {
    m_selection = {clamp(anchor), clamp(caret)};
    m_pending_emphasis.reset();
    m_history.open = false;
}

void Editor::set_selection(const Selection& selection) {
    set_selection(selection.anchor, selection.caret);
}

void Editor::select_all() {
    std::size_t last = m_script.blocks.size() - 1;
    set_selection(TextPos{0, 0}, TextPos{last, m_script.blocks[last].text.size()});
}

// Replaces the blocks in [first, end) and leaves an empty selection at the given caret. The caret
// refers to the script after the splice. An empty list of blocks deletes the range, which may not
// be the whole script.
void Editor::replace_blocks(std::size_t first, std::size_t end, std::vector<core::Block> blocks,
                            std::size_t caret_block, std::size_t caret_byte, EditKind kind) {
    std::vector<core::Block>& doc = m_script.blocks;
    assert(first <= end && end <= doc.size());
    assert(!blocks.empty() || end - first < doc.size());

    // 1. The first removed page lock that no new block carries is handed on to the block after
    //    the range, which takes the place of that block in the replaced range.
    for (std::size_t i = first; i < end; ++i) {
        const std::optional<core::PageLock>& lock = doc[i].page_lock;
        if (!lock) {
            continue;
        }
        // A lock that a new block carries with the same label and continued flag has not been
        // lost, so the search goes on to the next one.
        bool kept = std::any_of(blocks.begin(), blocks.end(), [&](const core::Block& b) {
            return b.page_lock && b.page_lock->label == lock->label &&
                   b.page_lock->continued == lock->continued;
        });
        if (kept) {
            continue;
        }
        // The heir is a copy appended to the new blocks, with end moved past the original, so the
        // change of lock is part of the same history entry and undo reverts it. Replacing block 4
        // alone then becomes replacing 4 and 5 with two blocks. If there is no next block, or it
        // has a lock of its own, the lock is not handed on.
        if (end < doc.size() && !doc[end].page_lock) {
            core::Block heir = doc[end];
            heir.page_lock = core::PageLock{lock->label, false};
            blocks.push_back(std::move(heir));
            ++end;
        }
        break;
    }

    // 2. Blocks that differ from every replaced block carry the current revision level.
    const core::ScriptSettings& settings = m_script.settings;
    // Each new block is compared with all the replaced ones, not just the one at its position, so
    // a block that merely shifts within the range keeps the revision it had.
    if (settings.revision != 0 && settings.mark_revisions) {
        for (core::Block& block : blocks) {
            bool unchanged =
                std::any_of(doc.begin() + static_cast<std::ptrdiff_t>(first),
                            doc.begin() + static_cast<std::ptrdiff_t>(end),
                            [&](const core::Block& old) { return block.same_content(old); });
            if (!unchanged) {
                block.revision = settings.revision;
            }
        }
    }

    // 3-4. Splice.
    Selection before = m_selection;
    // The size is read here because blocks is moved from on the next line.
    std::size_t inserted = blocks.size();
    std::vector<core::Block> removed = splice_blocks(doc, first, end - first, std::move(blocks));

    // 5. The caret.
    m_affinity.reset();
    // Clamped after the splice, since the position must fit the new texts.
    TextPos caret = clamp({caret_block, caret_byte});
    m_selection = {caret, caret};
    m_preferred_x.reset();
    // Raised before recording, because record_replaced_blocks stores the range under the current
    // count.
    ++m_change_count;
    record_replaced_blocks({first, end - first, inserted});

    // 6. The history entry.
    HistoryEntry entry;
    entry.removed = std::move(removed);
    entry.time = now();
    entry.first = first;
    entry.inserted = inserted;
    entry.selection_before = before;
    entry.selection_after = m_selection;
    entry.kind = kind;
    history_push(m_history, std::move(entry));
}

void Editor::replace_one(std::size_t block, core::Block replacement, EditKind kind) {
    std::vector<core::Block> blocks;
    blocks.push_back(std::move(replacement));
    // The caret keeps its position, and replace_blocks clamps it if the new text is shorter.
    replace_blocks(block, block + 1, std::move(blocks), m_selection.caret.block,
                   m_selection.caret.byte, kind);
}

namespace {

// What undoing (or redoing) the entry does to the blocks: its inserted blocks give way to the
// ones it removed.
std::optional<core::ReplacedBlocks> reverted_blocks(const std::deque<HistoryEntry>& entries) {
    if (entries.empty()) {
        return std::nullopt;
    }
    const HistoryEntry& entry = entries.back();
    // Inserted and removed trade places: an entry that put 3 blocks where 2 had been is reverted
    // by removing 3 and inserting 2.
    return core::ReplacedBlocks{entry.first, entry.inserted, entry.removed.size()};
}

} // namespace

bool Editor::undo() {
    // Read before the step runs, because the step works on the same history and the entry may no
    // longer be last afterwards.
    std::optional<core::ReplacedBlocks> change = reverted_blocks(m_history.undo);
    return restore_history_step(history_undo_step(m_history, m_script.blocks), change);
}

bool Editor::redo() {
    std::optional<core::ReplacedBlocks> change = reverted_blocks(m_history.redo);
    return restore_history_step(history_redo_step(m_history, m_script.blocks), change);
}

void Editor::record_replaced_blocks(core::ReplacedBlocks change) {
    if (m_replaced_blocks.size() >= remembered_replacements) {
        m_replaced_blocks.pop_front();
    }
    m_replaced_blocks.emplace_back(m_change_count, change);
}

// Merges all block changes made after the given count into one range, or returns nullopt if that
// cannot be told: the count lies ahead, its changes have been dropped from the queue, or one of
// them was never recorded. The current count itself gives an empty merge.
std::optional<core::ReplacedBlocks> Editor::blocks_replaced_since(std::uint64_t change_count) const {
    if (change_count > m_change_count) {
        return std::nullopt;
    }
    const std::uint64_t wanted = m_change_count - change_count;
    if (wanted > m_replaced_blocks.size()) {
        return std::nullopt;
    }
    // Every count after `change_count` must have its change recorded, in order.
    core::ReplacedBlocks merged;
    std::uint64_t count = change_count;
    for (std::size_t k = m_replaced_blocks.size() - wanted; k < m_replaced_blocks.size(); ++k) {
        // Counts raised by set_settings and tag_history have no record and show up as gaps. At
        // count 7 with records for 5 and 6, asking since 5 reads the last two and expects 6 but
        // finds 5, so the answer is nullopt.
        if (m_replaced_blocks[k].first != ++count) {
            return std::nullopt;
        }
        merged = core::merge_replaced(merged, m_replaced_blocks[k].second);
    }
    return merged;
}

void Editor::set_settings(core::ScriptSettings settings) {
    // Equal settings leave the count alone, so caches stay valid. A real change raises it but
    // makes no history entry, so undo does not bring old settings back.
    if (settings == m_script.settings) {
        return;
    }
    m_script.settings = std::move(settings);
    ++m_change_count;
}

// After an undo or redo step: the step's selection, and one more change.
bool Editor::restore_history_step(std::optional<Selection> restore,
                                  std::optional<core::ReplacedBlocks> change) {
    // There was no step to take, so neither the selection nor the count changes.
    if (!restore) {
        return false;
    }
    m_selection = *restore;
    ++m_change_count;
    if (change) {
        record_replaced_blocks(*change);
    }
    m_preferred_x.reset();
    return true;
}

std::uint64_t Editor::undo_tag() const {
    // A tag of 0 means that there is nothing to undo or that the newest entry has no tag.
    return m_history.undo.empty() ? 0 : m_history.undo.back().tag;
}

std::uint64_t Editor::redo_tag() const {
    return m_history.redo.empty() ? 0 : m_history.redo.back().tag;
}

void Editor::tag_history(std::uint64_t tag, std::uint64_t expected) {
    // If nothing has changed since expected, an entry without blocks is pushed to carry the tag,
    // so the tag gets a step of its own. Otherwise the newest existing entry is tagged; with an
    // empty history nothing is.
    if (m_change_count == expected) {
        HistoryEntry marker;
        marker.time = now();
        marker.selection_before = m_selection;
        marker.selection_after = m_selection;
        marker.tag = tag;
        marker.kind = EditKind::Structure;
        history_push(m_history, std::move(marker));
        ++m_change_count;
    }
    if (!m_history.undo.empty()) {
        m_history.undo.back().tag = tag;
    }
    m_history.open = false;
}

core::BlockKind Editor::current_kind() const {
    return m_script.blocks[caret_block()].kind;
}

std::optional<core::ReplacedBlocks>
Editor::replaced_since(const std::optional<std::uint64_t>& at) const {
    // Without a count nothing has been computed yet, and the caller has to read the whole script.
    return at ? blocks_replaced_since(*at) : std::nullopt;
}

const std::vector<std::uint64_t>& Editor::current_block_words() const {
    // Brings m_block_words up to date at most once per change count. The reference returned is to
    // its own list, which the next update alters in place.
    if (m_block_words_at != m_change_count) {
        if (std::optional<core::ReplacedBlocks> replaced = replaced_since(m_block_words_at))
            m_block_words.update(m_script, *replaced);
        else
            m_block_words.update(m_script);
        m_block_words_at = m_change_count;
    }
    return m_block_words.words();
}

std::uint64_t Editor::word_count() const {
    if (!m_word_count_cache || m_word_count_cache->first != m_change_count) {
        (void)current_block_words();
        m_word_count_cache.emplace(m_change_count, m_block_words.total());
    }
    return m_word_count_cache->second;
}

CharacterList Editor::character_stats() const {
    // A change of count alone does not rebuild the list. The signature first tells whether
    // anything the list reads has changed; if not, the same shared list is returned with a new
    // stamp. A rebuild makes a new list, so one that a caller still holds is not altered.
    if (m_characters_cache && m_characters_cache->first == m_change_count)
        return m_characters_cache->second;
    const std::vector<std::uint64_t>& words = current_block_words();
    // The range is taken from m_characters_at, the count of the signature's last take, because the
    // signature is brought forward from that state.
    const std::optional<core::ReplacedBlocks> replaced = replaced_since(m_characters_at);
    const bool same = replaced ? m_characters_signature.take(m_script, words, *replaced)
                               : m_characters_signature.take(m_script, words);
    m_characters_at = m_change_count;
    if (!same || !m_characters_cache)
        m_characters_cache.emplace(m_change_count,
                                   std::make_shared<const std::vector<core::CharacterStat>>(
                                       core::collect_characters(m_script, words)));
    m_characters_cache->first = m_change_count;
    return m_characters_cache->second;
}

PlaceList Editor::places() const {
    if (m_places_cache && m_places_cache->first == m_change_count)
        return m_places_cache->second;
    // Works as character_stats does, but passes no word counts, since places depend on headings
    // alone.
    const std::optional<core::ReplacedBlocks> replaced = replaced_since(m_places_at);
    const bool same = replaced ? m_places_signature.take(m_script, {}, *replaced)
                               : m_places_signature.take(m_script, {});
    m_places_at = m_change_count;
    if (!same || !m_places_cache)
        m_places_cache.emplace(m_change_count, std::make_shared<const std::vector<core::PlaceStat>>(
                                                   core::collect_places(m_script)));
    m_places_cache->first = m_change_count;
    return m_places_cache->second;
}

} // namespace darv::editor
