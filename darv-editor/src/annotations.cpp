// Comments, alternates and block notes: material that never prints, each change one undo step
// on one block.

#include "darv/editor/editor.h"

#include <darv/core/text.h>

#include <algorithm>
#include <utility>

namespace darv::editor {

// Edits a copy and hands it to replace_one instead of touching m_script, so the change goes in as
// a block replacement; the other setters here follow the same pattern. A block index past the end
// changes nothing and gives false.
bool Editor::add_comment(std::size_t block, core::Comment comment) {
    if (block >= m_script.blocks.size()) {
        return false;
    }
    for (std::string* text : {&comment.quote, &comment.text, &comment.author, &comment.day}) {
        *text = core::valid_utf8(*text);
    }
    core::Block copy = m_script.blocks[block];
    copy.comments.push_back(std::move(comment));
    replace_one(block, std::move(copy), EditKind::Structure);
    return true;
}

void Editor::remove_comment(std::size_t block, std::size_t comment) {
    if (block >= m_script.blocks.size() || comment >= m_script.blocks[block].comments.size()) {
        return;
    }
    core::Block copy = m_script.blocks[block];
    copy.comments.erase(copy.comments.begin() + static_cast<std::ptrdiff_t>(comment));
    replace_one(block, std::move(copy), EditKind::Structure);
}

// The live text counts as one of the versions, numbered alternate_at among the stored ones. A copy
// of it goes in at that place and the live text becomes the version right after: with 2 alternates
// and alternate_at 1, the copy lands at index 1, alternate_at becomes 2 and the result reports 4
// versions.
AlternateAdded Editor::add_alternate(std::size_t block) {
    if (block >= m_script.blocks.size()) {
        return {};
    }
    core::Block copy = m_script.blocks[block];
    // Clamped because inserting past the end of the vector is undefined.
    std::size_t at = static_cast<std::size_t>(
        std::min<std::uint64_t>(copy.alternate_at, copy.alternates.size()));
    copy.alternates.insert(copy.alternates.begin() + static_cast<std::ptrdiff_t>(at),
                           core::Alternate{copy.text, copy.marks});
    copy.alternate_at = at + 1;
    std::uint64_t versions = copy.alternates.size() + 1;
    replace_one(block, std::move(copy), EditKind::Structure);
    return {true, versions};
}

void Editor::choose_alternate(std::size_t block, std::uint64_t version) {
    if (block >= m_script.blocks.size()) {
        return;
    }
    const core::Block& current = m_script.blocks[block];
    if (current.alternates.empty()) {
        return;
    }
    std::uint64_t versions = current.alternates.size() + 1;
    if (version % versions == current.alternate_at) {
        return;
    }
    core::Block copy = current.take_alternate(version);
    TextPos caret = m_selection.caret;
    // The chosen text may be shorter than the old one, so a caret in this block goes to its end; a
    // caret in another block keeps its place.
    if (caret.block == block) {
        caret.byte = copy.text.size();
    }
    std::vector<core::Block> blocks;
    blocks.push_back(std::move(copy));
    replace_blocks(block, block + 1, std::move(blocks), caret.block, caret.byte,
                   EditKind::Structure);
}

void Editor::cycle_alternate(std::size_t block, std::int64_t step) {
    if (block >= m_script.blocks.size()) {
        return;
    }
    const core::Block& current = m_script.blocks[block];
    auto versions = static_cast<std::int64_t>(current.alternates.size() + 1);
    std::int64_t at = static_cast<std::int64_t>(current.alternate_at % versions);
    // Reducing step first keeps the sum from overflowing, and adding versions lifts a negative
    // remainder: with 3 versions, at 0 and step -4, the inner result is -1 and next is 2.
    std::int64_t next = ((at + step % versions) % versions + versions) % versions;
    choose_alternate(block, static_cast<std::uint64_t>(next));
}

void Editor::remove_alternate(std::size_t block, std::uint64_t version) {
    if (block >= m_script.blocks.size()) {
        return;
    }
    const core::Block& current = m_script.blocks[block];
    std::uint64_t count = current.alternates.size();
    std::uint64_t at = std::min<std::uint64_t>(current.alternate_at, count);
    // The live text is not in alternates, so its own version number cannot be removed here.
    if (version == at || version > count) {
        return;
    }
    core::Block copy = current;
    // Versions above the live one sit one index lower in the vector: with 3 alternates and at 1,
    // version 0 is index 0 and version 3 is index 2.
    std::uint64_t index = version < at ? version : version - 1;
    copy.alternates.erase(copy.alternates.begin() + static_cast<std::ptrdiff_t>(index));
    // Removing a version before the live one moves the live one down a number.
    if (version < at) {
        copy.alternate_at = at - 1;
    }
    if (count == 1) {
        copy.alternate_at = 0;
    }
    replace_one(block, std::move(copy), EditKind::Structure);
}

void Editor::set_block_note(std::size_t block, std::string_view raw_note) {
    // Cleaned before the comparison, so the note is compared in the form it would be stored in and
    // an unchanged one makes no edit.
    const std::string note = core::valid_utf8(raw_note);
    if (block >= m_script.blocks.size() || m_script.blocks[block].note == note) {
        return;
    }
    core::Block copy = m_script.blocks[block];
    copy.note = note;
    // Typing is the only kind the history merges, so successive changes to a note can share one
    // undo entry.
    replace_one(block, std::move(copy), EditKind::Typing);
}

} // namespace darv::editor
