// Typing, deletion, joining, paste and clipboard text. Each operation builds its new blocks from
// copies of the old ones and calls replace_blocks once, so each is one undo step.

#include "darv/editor/editor.h"
#include "offsets.h"

#include <darv/core/emphasis.h>
#include <darv/core/heading.h>
#include <darv/core/text.h>

#include <algorithm>
#include <utility>

namespace darv::editor {
namespace {

// Built with push_back because a braced list would copy the block instead of moving it.
std::vector<core::Block> one(core::Block block) {
    std::vector<core::Block> blocks;
    blocks.push_back(std::move(block));
    return blocks;
}

// Block `b` joined with the block after it: text, marks and comments appended; the joined
// block keeps b's alternates only while the second text adds nothing.
core::Block joined(const core::Block& b, const core::Block& next) {
    // Starting from a copy of b keeps its kind and other fields for the joined block; from the
    // next block only text, marks and comments are taken over.
    core::Block result = b;
    std::size_t shift = b.text.size();
    result.text += next.text;
    result.marks = core::marks_concat(b.marks, next.marks, shift);
    result.comments.insert(result.comments.end(), next.comments.begin(), next.comments.end());
    if (!next.text.empty()) {
        result.alternates.clear();
        result.alternate_at = 0;
    }
    return result;
}

} // namespace

// Gives a copy of the caret's block with the selection already taken out, the range of blocks it
// stands for, and the offset where the selection was. Selecting from byte 2 of "Hello" to byte 3
// of "world" in the next block gives "Held", a range of two blocks and offset 2. The script itself
// is untouched until the caller passes the result to replace_blocks.
SplitBlock Editor::split_at_selection() const {
    const std::vector<core::Block>& doc = m_script.blocks;
    TextPos s = clamp(m_selection.start());
    TextPos t = clamp(m_selection.end());
    if (s == t) {
        return {doc[s.block], s.block, s.block + 1, s.byte};
    }
    const core::Block& r = doc[s.block];
    const core::Block& q = doc[t.block];
    SplitBlock split{r, s.block, t.block + 1, s.byte};
    core::Block& b = split.block;
    b.text = r.text.substr(0, s.byte) + q.text.substr(t.byte);
    b.marks = core::marks_concat(core::split_marks_at(r.marks, s.byte).first,
                                 core::split_marks_at(q.marks, t.byte).second, s.byte);
    // The copy already has the first block's comments. Adding the last block's when both are the
    // same block would double them.
    if (t.block > s.block) {
        b.comments.insert(b.comments.end(), q.comments.begin(), q.comments.end());
    }
    // Alternates follow the text they belong to. If the first block's text comes out unchanged,
    // its own stay; if the selection runs from one block start to another, the remaining text is
    // the last block's and so are the alternates. A mix of two blocks keeps neither. An edit
    // inside one block leaves its alternates alone.
    bool same_block = s.block == t.block;
    if (!same_block && b.text != r.text) {
        if (s.byte == 0 && t.byte == 0) {
            b.alternates = q.alternates;
            b.alternate_at = q.alternate_at;
        } else {
            b.alternates.clear();
            b.alternate_at = 0;
        }
    }
    return split;
}

// Replaces the selection by the text in one undo step. Offsets are counted in the repaired text,
// which can be longer than what was passed: one stray byte becomes three.
void Editor::insert_str(std::string_view raw_text, EditKind kind) {
    const std::string text = valid_utf8(raw_text);
    SplitBlock split = split_at_selection();
    core::Block& b = split.block;
    b.text.insert(split.offset, text);
    b.marks = core::marks_after_insert(b.marks, split.offset, text.size());
    if (m_pending_emphasis && !text.empty()) {
        // Each attribute is set in a call of its own, since the mask picks one attribute and the
        // value turns it on or off. Text typed inside a bold stretch can therefore come out not
        // bold.
        std::uint64_t from = split.offset;
        std::uint64_t to = split.offset + text.size();
        b.marks = core::set_emphasis(b.marks, b.text.size(), from, to, {true, false, false},
                                     m_pending_emphasis->bold);
        b.marks = core::set_emphasis(b.marks, b.text.size(), from, to, {false, true, false},
                                     m_pending_emphasis->italic);
        b.marks = core::set_emphasis(b.marks, b.text.size(), from, to, {false, false, true},
                                     m_pending_emphasis->underline);
    }
    // Tested on the whole block after the insertion, so an action block turns into a heading on
    // the keystroke that completes the pattern. Blocks of other kinds keep theirs.
    if (b.kind == core::BlockKind::Action && core::looks_like_scene_heading(b.text)) {
        b.kind = core::BlockKind::SceneHeading;
    }
    std::size_t caret = split.offset + text.size();
    replace_blocks(split.first, split.end, one(std::move(b)), split.first, caret, kind);
}

// Text with line ends goes to insert_multiline, which makes new blocks of the lines; the rest is
// inserted into the caret's block as typing.
void Editor::type_text(std::string_view text) {
    if (text.empty()) {
        return;
    }
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        insert_multiline(text);
        return;
    }
    // Typing ")" right before an existing ")" in a parenthetical steps over it, so "(beat)" does
    // not become "(beat))". The text does not change.
    if (text == ")" && m_selection.is_empty()) {
        TextPos caret = clamp(m_selection.caret);
        const core::Block& block = m_script.blocks[caret.block];
        if (block.kind == core::BlockKind::Parenthetical && caret.byte < block.text.size() &&
            block.text[caret.byte] == ')') {
            set_caret(caret.block, caret.byte + 1, SelectMode::Move);
            return;
        }
    }
    insert_str(text, EditKind::Typing);
}

// Calls insert_str directly so that the line feed stays inside the block; type_text would start a
// new block at it.
void Editor::insert_line_break() {
    insert_str("\n", EditKind::Other);
}

// "a\r\nb\rc" becomes the three lines a, b and c. Text that ends in a line end yields an empty
// last line, so the text after the caret still moves to a block of its own.
void Editor::insert_multiline(std::string_view raw_text) {
    const std::string text = valid_utf8(raw_text);
    // 1-2. Normalise line ends and cut into lines.
    std::string normal;
    normal.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            normal.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            normal.push_back(text[i]);
        }
    }
    // The lines are views into normal, which must stay unchanged while they are used.
    std::vector<std::string_view> lines;
    std::string_view rest = normal;
    for (std::size_t cut; (cut = rest.find('\n')) != std::string_view::npos;) {
        lines.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    lines.push_back(rest);

    // 3. A single line is typed in like any text.
    if (lines.size() == 1) {
        insert_str(lines[0], EditKind::Other);
        return;
    }

    // 4-6. The first line joins the caret block; each further line is a new block, the last
    //      one taking the text after the caret.
    SplitBlock split = split_at_selection();
    const core::Block& b = split.block;
    std::string_view head = std::string_view(b.text).substr(0, split.offset);
    std::string_view tail = std::string_view(b.text).substr(split.offset);
    auto [before, after] = core::split_marks_at(b.marks, split.offset);

    std::vector<core::Block> blocks;
    // A copy rather than a move, because b's text, marks and alternates are still read in the
    // steps below.
    core::Block first = b;
    first.text = std::string(head) + std::string(lines[0]);
    first.marks = before;
    first.alternates.clear();
    first.alternate_at = 0;
    blocks.push_back(std::move(first));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // The kind is decided by the pasted line alone, before the text after the caret is added
        // to the last one.
        core::BlockKind kind = core::looks_like_scene_heading(lines[i])
                                   ? core::BlockKind::SceneHeading
                                   : core::BlockKind::Action;
        blocks.push_back(core::make_block(kind, std::string(lines[i])));
    }
    core::Block& last = blocks.back();
    last.text += tail;
    // The marks after the caret shift by the length of the last line, which now stands in front of
    // their text. The pasted lines themselves carry no marks.
    last.marks = core::marks_concat({}, after, lines.back().size());

    // 7. Alternates stay with the first block whose text is still the old text.
    for (core::Block& block : blocks) {
        if (block.text == b.text) {
            block.alternates = b.alternates;
            block.alternate_at = b.alternate_at;
            break;
        }
    }

    // 8. The caret ends right after the pasted text.
    std::size_t caret_block = split.first + lines.size() - 1;
    std::size_t caret_byte = lines.back().size();
    replace_blocks(split.first, split.end, std::move(blocks), caret_block, caret_byte,
                   EditKind::Other);
}

// With an empty selection this would put back an unchanged copy, so the callers here check for one
// first.
void Editor::delete_selection() {
    SplitBlock split = split_at_selection();
    replace_blocks(split.first, split.end, one(std::move(split.block)), split.first, split.offset,
                   EditKind::Deletion);
}

// Offsets past the end are limited to the text's length, but a reversed range or an offset inside
// a character is refused, since cutting there would leave invalid UTF-8.
void Editor::delete_range_in_block(std::size_t block, std::size_t start, std::size_t end) {
    if (block >= m_script.blocks.size()) {
        return;
    }
    core::Block copy = m_script.blocks[block];
    start = std::min(start, copy.text.size());
    end = std::min(end, copy.text.size());
    if (end < start || !on_char_boundary(copy.text, start) || !on_char_boundary(copy.text, end)) {
        return;
    }
    copy.text.erase(start, end - start);
    copy.marks = core::marks_after_delete(copy.marks, start, end);
    replace_blocks(block, block + 1, one(std::move(copy)), block, start, EditKind::Deletion);
}

void Editor::replace_in_block(std::size_t block, std::size_t start, std::size_t end,
                              std::string_view raw_text) {
    const std::string text = valid_utf8(raw_text);
    if (block >= m_script.blocks.size()) {
        return;
    }
    core::Block copy = m_script.blocks[block];
    start = std::min(start, copy.text.size());
    end = std::min(end, copy.text.size());
    if (end < start || !on_char_boundary(copy.text, start) || !on_char_boundary(copy.text, end)) {
        return;
    }
    // The deletion is applied to the marks first, in offsets of the old text; the insertion then
    // opens room at start. The caret ends after the new text.
    copy.marks = core::marks_after_delete(copy.marks, start, end);
    copy.text.replace(start, end - start, text);
    copy.marks = core::marks_after_insert(copy.marks, start, text.size());
    replace_blocks(block, block + 1, one(std::move(copy)), block, start + text.size(),
                   EditKind::Other);
}

// Takes the selection if there is one, else the grapheme before the caret, else joins the block to
// the one before it. At the very start of the script nothing happens.
void Editor::delete_backward() {
    if (!m_selection.is_empty()) {
        delete_selection();
        return;
    }
    TextPos caret = clamp(m_selection.caret);
    const std::vector<core::Block>& doc = m_script.blocks;
    if (caret.byte > 0) {
        // Steps by grapheme, not code point, so a letter goes together with its combining accents.
        std::size_t start = core::previous_grapheme_boundary(doc[caret.block].text, caret.byte);
        delete_range_in_block(caret.block, start, caret.byte);
        return;
    }
    if (caret.block == 0) {
        return;
    }
    std::size_t b = caret.block;
    const core::Block& previous = doc[b - 1];
    if (previous.text.empty()) {
        // The empty block goes and block b moves up untouched; a page lock of the empty block
        // passes to block b, which now stands where the empty block stood.
        replace_blocks(b - 1, b, {}, b - 1, 0, EditKind::Deletion);
        return;
    }
    // The old end of the previous block is where the two texts meet, and the caret goes there.
    std::size_t caret_byte = previous.text.size();
    replace_blocks(b - 1, b + 1, one(joined(previous, doc[b])), b - 1, caret_byte,
                   EditKind::Deletion);
}

// The mirror of delete_backward: the caret does not move, and at the end of the last block there
// is nothing to take.
void Editor::delete_forward() {
    if (!m_selection.is_empty()) {
        delete_selection();
        return;
    }
    TextPos caret = clamp(m_selection.caret);
    const std::vector<core::Block>& doc = m_script.blocks;
    const core::Block& block = doc[caret.block];
    if (caret.byte < block.text.size()) {
        std::size_t end = core::next_grapheme_boundary(block.text, caret.byte);
        delete_range_in_block(caret.block, caret.byte, end);
        return;
    }
    std::size_t b = caret.block;
    if (b + 1 >= doc.size()) {
        return;
    }
    if (block.text.empty()) {
        // As with Backspace after an empty block: the next block moves up untouched and takes
        // over a page lock of the empty one.
        replace_blocks(b, b + 1, {}, b, 0, EditKind::Deletion);
        return;
    }
    // The caret stood at the end of the block, so its offset is already the point where the texts
    // join.
    replace_blocks(b, b + 2, one(joined(block, doc[b + 1])), b, caret.byte, EditKind::Deletion);
}

void Editor::delete_word_backward() {
    if (!m_selection.is_empty()) {
        delete_selection();
        return;
    }
    TextPos caret = clamp(m_selection.caret);
    // At a block start there is no word to take, so the call acts as a plain backspace and joins
    // the blocks.
    if (caret.byte == 0) {
        delete_backward();
        return;
    }
    std::string_view text = m_script.blocks[caret.block].text;
    std::string_view head = core::trim_white_space_end(text.substr(0, caret.byte));
    // Walk back over segments that hold only white space to the last word or punctuation run.
    // With nothing but white space before the caret, that white space is what goes.
    std::size_t start = head.size();
    std::vector<core::WordSegment> segments = core::word_segments(head);
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        start = it->start;
        if (!core::trim_white_space(head.substr(it->start, it->end - it->start)).empty()) {
            break;
        }
    }
    if (segments.empty()) {
        start = 0;
    }
    // Deletes up to the caret, not to the end of head, so white space after the word goes too. In
    // "foo bar  " with the caret at 9, head is "foo bar", the last word starts at 4, and "foo "
    // remains.
    delete_range_in_block(caret.block, start, caret.byte);
}

// Puts a line feed between blocks, which is also what a line break inside a block looks like, so
// the two cannot be told apart in the result.
std::string Editor::selected_text() const {
    if (m_selection.is_empty()) {
        return {};
    }
    TextPos s = clamp(m_selection.start());
    TextPos t = clamp(m_selection.end());
    const std::vector<core::Block>& doc = m_script.blocks;
    if (s.block == t.block) {
        return doc[s.block].text.substr(s.byte, t.byte - std::min(s.byte, t.byte));
    }
    std::string out = doc[s.block].text.substr(s.byte);
    for (std::size_t i = s.block + 1; i < t.block; ++i) {
        out += '\n';
        out += doc[i].text;
    }
    out += '\n';
    out += doc[t.block].text.substr(0, t.byte);
    return out;
}

std::string Editor::cut_selection() {
    // The text is read before the deletion, which clears the range it comes from. An empty result
    // deletes nothing and adds no undo step.
    std::string text = selected_text();
    if (!text.empty()) {
        delete_selection();
    }
    return text;
}

} // namespace darv::editor
