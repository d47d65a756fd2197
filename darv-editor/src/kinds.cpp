// Element kinds and the Enter and Tab flow through them, and the dual dialogue toggle.

#include "darv/editor/editor.h"

#include <darv/core/emphasis.h>

#include <array>
#include <utility>

namespace darv::editor {
namespace {

using core::BlockKind;

// Indexed by the caret block's kind.
constexpr std::array<BlockKind, 9> shift_tab_kind = {
    BlockKind::Action,   BlockKind::Transition,    BlockKind::Action,
    BlockKind::Dialogue, BlockKind::Parenthetical, BlockKind::Character,
    BlockKind::Action,   BlockKind::Action,        BlockKind::Action,
};
// The kind of the new block when Enter is pressed at the end of a block. As in the table above,
// the order must follow the values of BlockKind, and a new kind needs an entry in both.
constexpr std::array<BlockKind, 9> enter_kind = {
    BlockKind::Action,   BlockKind::Action,    BlockKind::Dialogue,
    BlockKind::Dialogue, BlockKind::Character, BlockKind::SceneHeading,
    BlockKind::Action,   BlockKind::Action,    BlockKind::Lyric,
};

// Tab goes round from Action to Character to Transition and back to Action, and swaps
// Parenthetical with Dialogue. Kinds not listed become Action.
BlockKind tab_kind(BlockKind kind) {
    switch (kind) {
    case BlockKind::Action:
        return BlockKind::Character;
    case BlockKind::Character:
        return BlockKind::Transition;
    case BlockKind::Parenthetical:
        return BlockKind::Dialogue;
    case BlockKind::Dialogue:
        return BlockKind::Parenthetical;
    default:
        return BlockKind::Action;
    }
}

// The array lookups that use this do not check bounds, so each kind's value must stay below 9.
std::size_t index(BlockKind kind) {
    return static_cast<std::size_t>(kind);
}

// The size test comes first because front and back need a non-empty text. It also keeps the length
// - 2 in set_kind from wrapping.
bool is_wrapped(std::string_view text) {
    return text.size() >= 2 && text.front() == '(' && text.back() == ')';
}

bool is_speech(BlockKind kind) {
    return kind == BlockKind::Parenthetical || kind == BlockKind::Dialogue ||
           kind == BlockKind::Lyric;
}

} // namespace

// Changes a copy of the caret's block and puts it back through replace_blocks. Brackets belong to
// the text of a Parenthetical, so they are added on the way in and taken off on the way out, with
// marks and caret moved to suit. Asking for the kind the block already has does nothing.
void Editor::set_kind(BlockKind kind) {
    std::size_t b = caret_block();
    core::Block block = m_script.blocks[b];
    if (block.kind == kind) {
        return;
    }
    BlockKind old_kind = block.kind;
    block.kind = kind;
    std::size_t caret = clamp(m_selection.caret).byte;
    // Text already in brackets is left alone so they do not double. "softly" with the caret at 3
    // becomes "(softly)" with the caret at 4. Marks shift only for the opening bracket, as the
    // closing one comes after all of them.
    if (kind == BlockKind::Parenthetical && !is_wrapped(block.text)) {
        block.text = "(" + block.text + ")";
        block.marks = core::marks_after_insert(block.marks, 0, 1);
        caret += 1;
    } else if (old_kind == BlockKind::Parenthetical && is_wrapped(block.text)) {
        std::size_t length = block.text.size();
        // The closing bracket goes first; removing the opening one would shift it and make length
        // - 1 wrong.
        block.marks = core::marks_after_delete(block.marks, length - 1, length);
        block.marks = core::marks_after_delete(block.marks, 0, 1);
        block.text = block.text.substr(1, length - 2);
        // In "(hi)" a caret at 4 would become 3, past the end of "hi", so it is limited to 2. A
        // caret at 0 stays there, since subtracting 1 would wrap.
        caret = caret == 0 ? 0 : std::min(block.text.size(), caret - 1);
    }
    std::vector<core::Block> blocks;
    blocks.push_back(std::move(block));
    replace_blocks(b, b + 1, std::move(blocks), b, caret, EditKind::Structure);
}

void Editor::tab(TabDirection direction) {
    std::size_t b = caret_block();
    const core::Block& block = m_script.blocks[b];
    if (direction == TabDirection::Backward) {
        set_kind(shift_tab_kind[index(block.kind)]);
        return;
    }
    // At the end of spoken text Tab starts a new Parenthetical below instead of changing the
    // block, with the caret at byte 1, between the brackets. An empty Dialogue block, or one with
    // the caret elsewhere, is converted like the others.
    if (block.kind == BlockKind::Dialogue && !block.text.empty() &&
        clamp(m_selection.caret).byte == block.text.size()) {
        std::vector<core::Block> blocks;
        blocks.push_back(block);
        blocks.push_back(core::make_block(BlockKind::Parenthetical, "()"));
        replace_blocks(b, b + 1, std::move(blocks), b + 1, 1, EditKind::Structure);
        return;
    }
    set_kind(tab_kind(block.kind));
}

// Removes the selection, then does one of three things: turns an empty block into Action, adds an
// empty block after the current one, or splits the text at the caret. The caret and the block
// reference are taken only after the deletion, which may have changed both.
void Editor::enter() {
    if (!m_selection.is_empty()) {
        delete_selection();
    }
    TextPos caret = clamp(m_selection.caret);
    std::size_t b = caret.block;
    std::size_t p = caret.byte;
    const core::Block& block = m_script.blocks[b];

    // Enter on an empty block leaves the current kind instead of adding a second empty block. An
    // empty Action block goes on and gets another block below.
    if (block.text.empty() && block.kind != BlockKind::Action) {
        set_kind(BlockKind::Action);
        return;
    }
    bool at_end = p == block.text.size();
    // A caret just before the closing bracket counts as the end: in "(softly)" that is byte 7, and
    // 7 + 1 is the size. Splitting there would leave the bracket alone on the next line.
    bool before_closing = block.kind == BlockKind::Parenthetical && p + 1 == block.text.size() &&
                          block.text[p] == ')';
    if (at_end || before_closing) {
        BlockKind next = before_closing ? BlockKind::Dialogue : enter_kind[index(block.kind)];
        std::vector<core::Block> blocks;
        blocks.push_back(block);
        blocks.push_back(core::make_block(next));
        replace_blocks(b, b + 1, std::move(blocks), b + 1, 0, EditKind::Structure);
        return;
    }

    auto [before, after] = core::split_marks_at(block.marks, p);
    core::Block second = core::make_block(block.kind, block.text.substr(p), std::move(after));
    // The first half starts as a full copy, so whatever is not cleared here stays with it, such as
    // the note, comments and scene number. The second half starts with only its kind, text and
    // marks.
    core::Block first = block;
    first.text = block.text.substr(0, p);
    first.marks = std::move(before);
    first.alternates.clear();
    first.alternate_at = 0;
    if (p == 0) {
        // The new empty block before the paragraph takes only what belongs to the place where
        // the paragraph starts (its page break and page lock, and its dual flag); everything
        // that belongs to the text stays with the text, so a later Backspace on the empty block
        // cannot silently drop it.
        second.alternates = block.alternates;
        second.alternate_at = block.alternate_at;
        second.note = block.note;
        second.comments = block.comments;
        second.tag = block.tag;
        second.scene_number = block.scene_number;
        second.revision = block.revision;
        first.note.clear();
        first.comments.clear();
        first.tag.reset();
        first.scene_number.reset();
        first.revision.reset();
    }
    std::vector<core::Block> blocks;
    blocks.push_back(std::move(first));
    blocks.push_back(std::move(second));
    replace_blocks(b, b + 1, std::move(blocks), b + 1, 0, EditKind::Structure);
}

// Works from a Character block or from the speech below it, climbing to the name first. Returns
// false and changes nothing when there is no such name or the pairing is not possible.
bool Editor::toggle_dual_dialogue() {
    const std::vector<core::Block>& doc = m_script.blocks;
    std::size_t cue = caret_block();
    while (is_speech(doc[cue].kind)) {
        if (cue == 0) {
            return false;
        }
        --cue;
    }
    if (doc[cue].kind != BlockKind::Character) {
        return false;
    }
    // Turning the flag on needs speech directly above this name, and the nearest Character block
    // above must not be dual itself, so two names in a row cannot both be set this way. Turning it
    // off needs no such check.
    if (!doc[cue].dual) {
        if (cue == 0 || !is_speech(doc[cue - 1].kind)) {
            return false;
        }
        std::size_t above = cue - 1;
        while (above > 0 && doc[above].kind != BlockKind::Character) {
            --above;
        }
        if (doc[above].kind != BlockKind::Character || doc[above].dual) {
            return false;
        }
    }
    core::Block copy = doc[cue];
    copy.dual = !copy.dual;
    TextPos caret = m_selection.caret;
    std::vector<core::Block> blocks;
    blocks.push_back(std::move(copy));
    replace_blocks(cue, cue + 1, std::move(blocks), caret.block, caret.byte, EditKind::Other);
    return true;
}

} // namespace darv::editor
