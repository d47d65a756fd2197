/*
 * Keeps lists of block indices drawn from a script in step with its edits. follow compares the
 * editor's serial and change count with those last seen, and hands the replaced range to apply, or
 * collects everything again when there is no range or apply refuses it. apply examines the
 * replaced blocks, splices the findings into the lists and their parallel vectors, then mends the
 * labels and the cached ranked names. The lookups depend on follow having run since the last edit.
 * collect and apply must derive each value alike, or a patched index would differ from a fresh
 * one.
 */
#include "app/script_index.h"

#include <darv/core/heading.h>
#include <darv/core/lang.h>
#include <darv/core/scene_labels.h>
#include <darv/core/text.h>
#include <darv/editor/completion.h>
#include <darv/editor/editor.h>

#include <algorithm>
#include <iterator>

namespace darv::app {

namespace {

bool is_heading(const core::Block& block) {
    return block.kind == core::BlockKind::SceneHeading;
}

bool is_cue(const core::Block& block) {
    return block.kind == core::BlockKind::Character;
}

// A cue with a name: the ranked names count it.
bool is_named_cue(const core::Block& block) {
    return is_cue(block) && !core::character_key(block.text).empty();
}

// The name a cue is counted under: its character key upper-cased, empty when it has none.
std::string cue_name(const core::Block& cue) {
    const std::string_view key = core::character_key(cue.text);
    return key.empty() ? std::string() : core::to_upper(key);
}

// A nameless cue is skipped here but still has its place in cues and cue_names, which keeps those
// two parallel.
void count_cue(std::unordered_map<std::string, std::size_t>& counts, const std::string& name) {
    if (!name.empty())
        ++counts[name];
}

void uncount_cue(std::unordered_map<std::string, std::size_t>& counts, const std::string& name) {
    if (name.empty())
        return;
    const auto found = counts.find(name);
    // A name that reaches zero is erased: operator== compares the maps, so a leftover zero would
    // make a patched index unequal to a collected one.
    if (found != counts.end() && --found->second == 0)
        counts.erase(found);
}

bool has_locked_number(const core::Block& block) {
    return is_heading(block) && block.scene_number && !block.scene_number->empty();
}

// Labels "1", "2", "3" and so on, for a script with no locked number. They must match what
// core::scene_labels gives for such a script, since collect uses that.
std::vector<std::string> plain_labels(std::size_t count) {
    std::vector<std::string> labels;
    labels.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        labels.push_back(std::to_string(i + 1));
    return labels;
}

// Erases the indices in [first, first + removed) of a sorted list, moves those after it by the
// change in the number of blocks and puts `added` in their place; returns where they went.
template <typename Extra>
std::ptrdiff_t splice(std::vector<std::size_t>& list, const core::ReplacedBlocks& replaced,
                      const std::vector<std::size_t>& added, Extra&& extra) {
    // For the list {2, 5, 9} with first 4, removed 3, inserted 1 and added {4}: 5 lies in the
    // range and goes, 9 becomes 7, and the result is {2, 4, 7} with 1 returned.
    const auto begin = std::lower_bound(list.begin(), list.end(), replaced.first);
    const auto end = std::lower_bound(begin, list.end(), replaced.first + replaced.removed);
    const std::ptrdiff_t at = begin - list.begin();
    const std::ptrdiff_t gone = end - begin;
    // Each value here is at least first + removed, so subtracting before adding cannot wrap below
    // zero. It runs before the erase, which would invalidate the iterators.
    for (auto it = end; it != list.end(); ++it)
        *it = *it - replaced.removed + replaced.inserted;
    list.erase(begin, end);
    list.insert(list.begin() + at, added.begin(), added.end());
    // Passes on the position and the number erased, so the caller can cut its parallel vectors at
    // the same place.
    extra(at, gone);
    return at;
}

} // namespace

float rail_row_height(const core::Block& heading) {
    std::string_view judged = heading.text;
    auto parts = core::parse_scene_heading(heading.text);
    // The place decides when there is one, so a heading with a Latin prefix and an Urdu place
    // still gets the tall row. Otherwise the whole text is judged.
    if (parts && !parts->place.empty())
        judged = parts->place;
    return core::text_direction(judged) == core::Direction::Rtl ? 64.0f : 48.0f;
}

ScriptIndex ScriptIndex::collect(const core::Script& script) {
    ScriptIndex index;
    for (std::size_t i = 0; i < script.blocks.size(); ++i) {
        const core::Block& block = script.blocks[i];
        if (is_heading(block)) {
            index.headings.push_back(i);
            index.row_heights.push_back(rail_row_height(block));
            index.locked_numbers.push_back(has_locked_number(block));
            index.blank_headings.push_back(core::trim_white_space(block.text).empty());
        }
        // Independent of the block's kind: one block can stand in page_locks and also in headings
        // or cues.
        if (block.page_lock)
            index.page_locks.push_back(i);
        if (is_cue(block)) {
            index.cues.push_back(i);
            index.cue_names.push_back(cue_name(block));
            count_cue(index.cue_counts, index.cue_names.back());
        }
    }
    index.labels = core::scene_labels(script);
    // apply checks later changes against this count. The editor's serial and change count are left
    // for follow to set.
    index.blocks = script.blocks.size();
    return index;
}

bool ScriptIndex::apply(const core::Script& script, const core::ReplacedBlocks& replaced) {
    const std::vector<core::Block>& blocks = script.blocks;
    // Refuses before any member is changed. The first test also keeps the subtraction in the
    // second from wrapping. With 10 blocks kept, replacing 1 by 2 requires a script of 11.
    if (replaced.first + replaced.removed > this->blocks ||
        this->blocks - replaced.removed + replaced.inserted != blocks.size())
        return false;
    // Must be read before the splice below rewrites locked_numbers.
    const bool locked_before =
        std::find(locked_numbers.begin(), locked_numbers.end(), true) != locked_numbers.end();
    std::vector<std::size_t> new_headings, new_locks, new_cues;
    std::vector<std::string> new_names;
    std::vector<float> new_heights;
    std::vector<bool> new_locked, new_blank;
    // The range is in the new numbering, so splice inserts these indices without shifting them.
    // The values gathered mirror those in collect.
    for (std::size_t i = replaced.first; i < replaced.first + replaced.inserted; ++i) {
        const core::Block& block = blocks[i];
        if (is_heading(block)) {
            new_headings.push_back(i);
            new_heights.push_back(rail_row_height(block));
            new_locked.push_back(has_locked_number(block));
            new_blank.push_back(core::trim_white_space(block.text).empty());
        }
        if (block.page_lock)
            new_locks.push_back(i);
        if (is_cue(block)) {
            new_cues.push_back(i);
            new_names.push_back(cue_name(block));
        }
    }
    std::ptrdiff_t headings_gone = 0;
    splice(headings, replaced, new_headings, [&](std::ptrdiff_t at, std::ptrdiff_t gone) {
        headings_gone = gone;
        row_heights.erase(row_heights.begin() + at, row_heights.begin() + at + gone);
        row_heights.insert(row_heights.begin() + at, new_heights.begin(), new_heights.end());
        locked_numbers.erase(locked_numbers.begin() + at, locked_numbers.begin() + at + gone);
        locked_numbers.insert(locked_numbers.begin() + at, new_locked.begin(), new_locked.end());
        blank_headings.erase(blank_headings.begin() + at, blank_headings.begin() + at + gone);
        blank_headings.insert(blank_headings.begin() + at, new_blank.begin(), new_blank.end());
    });
    splice(page_locks, replaced, new_locks, [](std::ptrdiff_t, std::ptrdiff_t) {});
    std::ptrdiff_t cues_gone = 0;
    splice(cues, replaced, new_cues, [&](std::ptrdiff_t at, std::ptrdiff_t gone) {
        cues_gone = gone;
        const auto first = cue_names.begin() + at;
        // The old names are uncounted while cue_names still holds them, and the new ones are
        // counted before they are moved away below.
        for (auto it = first; it != first + gone; ++it)
            uncount_cue(cue_counts, *it);
        for (const std::string& name : new_names)
            count_cue(cue_counts, name);
        cue_names.erase(first, first + gone);
        // The position is worked out afresh because the erase invalidated first.
        cue_names.insert(cue_names.begin() + at, std::make_move_iterator(new_names.begin()),
                         std::make_move_iterator(new_names.end()));
    });
    // Called for every change, even one that touches no cue, because the excluded block's index
    // may have to shift.
    keep_ranked_names(script, replaced, cues_gone > 0 || !new_cues.empty());

    const bool locked_now =
        std::find(locked_numbers.begin(), locked_numbers.end(), true) != locked_numbers.end();
    // A heading rewritten in place counts as one gone and one new, since its locked number may
    // have changed.
    const bool headings_touched = headings_gone > 0 || !new_headings.empty();
    if (locked_now) {
        // A locked number decides the labels of the scenes after it.
        if (headings_touched || !locked_before)
            labels = core::scene_labels(script);
    } else if (locked_before || labels.size() != headings.size()) {
        // Plain labels depend on the number of headings alone, so they are rebuilt when that
        // changes (3 labels for 4 headings) or when the last locked number has just gone.
        labels = plain_labels(headings.size());
    }
    this->blocks = blocks.size();
    return true;
}

void ScriptIndex::keep_ranked_names(const core::Script& script,
                                    const core::ReplacedBlocks& replaced, bool cues_touched) {
    if (!m_ranked)
        return;
    std::optional<std::size_t>& except = m_ranked->except;
    if (!cues_touched) {
        // No cue came or went: the names hold, the excluded cue's block moves with the edit.
        if (except && *except >= replaced.first + replaced.removed)
            *except = *except - replaced.removed + replaced.inserted;
        return;
    }
    // The excluded cue's own block, and only it, was written: the other cues hold. If it is no
    // named cue any more, the names are those of every named cue, which are the same.
    if (except && *except == replaced.first && replaced.removed == 1 && replaced.inserted == 1) {
        if (!is_named_cue(script.blocks[*except]))
            except.reset();
        return;
    }
    // Some other cue may have changed, so the next ranked_names call ranks afresh.
    m_ranked.reset();
}

const std::vector<std::string>& ScriptIndex::ranked_names(const core::Script& script,
                                                          std::size_t block) const {
    // A block that is no named cue excludes nothing, so all such blocks share one cached list. The
    // cues must already be in step with the script. The returned reference holds until the cache
    // is replaced or dropped, by an edit or by a call with a different exclusion.
    const std::optional<std::size_t> except =
        block < script.blocks.size() && is_named_cue(script.blocks[block])
            ? std::optional<std::size_t>(block)
            : std::nullopt;
    if (!m_ranked || m_ranked->except != except)
        m_ranked = RankedNames{except, editor::ranked_character_names(script, block, &cues)};
    return m_ranked->names;
}

void ScriptIndex::follow(const editor::Editor& editor) {
    if (collected && editor_serial == editor.serial() && change == editor.change_count())
        return;
    std::optional<core::ReplacedBlocks> replaced;
    // A change count means something just within one editor, so a different serial leaves this
    // empty and leads to a full collection.
    if (collected && editor_serial == editor.serial())
        replaced = editor.blocks_replaced_since(change);
    if (!replaced || !apply(editor.script(), *replaced))
        *this = collect(editor.script());
    // These are set after the assignment above, which resets them to their defaults along with the
    // cached ranked names.
    collected = true;
    editor_serial = editor.serial();
    change = editor.change_count();
}

std::size_t ScriptIndex::cues_named(const std::string& upper_name) const {
    const auto found = cue_counts.find(upper_name);
    return found == cue_counts.end() ? 0 : found->second;
}

std::optional<std::uint64_t> ScriptIndex::scene_at_or_before(std::size_t block) const {
    // Finds the first heading past the block, so the one before it is the answer. With headings
    // {0, 4, 9}, block 4 gives 1: the position in headings, not the block index.
    const auto after = std::upper_bound(headings.begin(), headings.end(), block);
    if (after == headings.begin())
        return std::nullopt;
    return std::uint64_t(after - headings.begin() - 1);
}

} // namespace darv::app
