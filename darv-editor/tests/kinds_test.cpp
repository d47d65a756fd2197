/*
 * Checks what Enter, Tab and Shift+Tab do to the kind and text of a block, and which of a block's
 * fields follow its text when it is split. Simple cases run through a table of marked text: a
 * state is parsed, keys are played, and the printed result is compared. Where the marked text
 * can't show a field, such as a note, a revision level or the dual flag, the test sets or reads it
 * on the script's blocks directly. A script has to be filled in before it is moved into the
 * editor, since later changes go through editor calls.
 */
#include "darv/editor/editor.h"
#include "support/key_steps.h"
#include "support/marked_text.h"

#include <gtest/gtest.h>

namespace darv::editor {
namespace {

using core::BlockKind;
using testing::Session;

// The states before and after use one notation: a letter for the block's kind, then its text, with
// | for the caret and ^ for the other end of a selection. Since the caret is part of the string, a
// row fails when the text is right but the caret is misplaced.
struct Case {
    std::string_view name, before, steps, after;
};

TEST(EnterTabFlow, KeyStepTable) {
    // The caret's place decides between cases that share a kind. In "(beat|)" only the closing
    // parenthesis follows, so Enter leaves the block whole and opens dialogue, while "(be|at)" is
    // split in two. Tab at the end of "Hi." adds a new parenthetical below, but inside "H|i." it
    // wraps the text, and the caret moves one byte along with the "H" before it.
    const Case cases[] = {
        {"cue opens dialogue", "C: JOHN|", "{Enter}", "C: JOHN\nD: |"},
        {"empty dialogue turns into action", "C: JOHN\nD: |", "{Enter}", "C: JOHN\nA: |"},
        {"empty action adds another action", "A: |", "{Enter}", "A: \nA: |"},
        {"dialogue opens a cue", "D: Hi.|", "{Enter}", "D: Hi.\nC: |"},
        {"transition opens a heading", "T: CUT TO:|", "{Enter}", "T: CUT TO:\nH: |"},
        {"lyric opens a lyric", "L: la|", "{Enter}", "L: la\nL: |"},
        {"heading opens action", "H: INT. HOUSE|", "{Enter}", "H: INT. HOUSE\nA: |"},
        {"before the closing parenthesis opens dialogue", "P: (beat|)", "{Enter}",
         "P: (beat)\nD: |"},
        {"inside a parenthetical splits it", "P: (be|at)", "{Enter}", "P: (be\nP: |at)"},
        {"enter splits in the middle", "A: ab|cd", "{Enter}", "A: ab\nA: |cd"},
        {"enter over a selection deletes it first", "A: a^bc|d", "{Enter}", "A: a\nA: |d"},
        {"tab turns action into a cue", "A: jo|hn", "{Tab}", "C: jo|hn"},
        {"tab turns a cue into a transition", "C: X|", "{Tab}", "T: X|"},
        {"tab at the end of dialogue adds a parenthetical", "D: Hi.|", "{Tab}", "D: Hi.\nP: (|)"},
        {"tab inside dialogue wraps it", "D: H|i.", "{Tab}", "P: (H|i.)"},
        {"tab on empty dialogue gives ()", "D: |", "{Tab}", "P: (|)"},
        {"tab on a parenthetical unwraps it", "P: (be|at)", "{Tab}", "D: be|at"},
        {"tab on a heading gives action", "H: x|", "{Tab}", "A: x|"},
        {"shift+tab on a transition gives a cue", "T: x|", "{S-Tab}", "C: x|"},
        {"shift+tab on action gives a transition", "A: x|", "{S-Tab}", "T: x|"},
        {"shift+tab on dialogue gives a parenthetical", "D: |x", "{S-Tab}", "P: (|x)"},
        {"a whole scene typed in flow", "H: |",
         "INT. HOUSE - DAY{Enter}Door.{Enter}{Tab}JO{Enter}Hi.",
         "H: INT. HOUSE - DAY\nA: Door.\nC: JO\nD: Hi.|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.before);
        s.play(c.steps);
        EXPECT_EQ(s.marked(), c.after);
    }
}

TEST(EnterTabFlow, EnterIsAStructureStepThatNeverMerges) {
    Session s("A: |");
    s.play("ab{Enter}cd");
    ASSERT_EQ(s.editor.history().undo.size(), 3u);
    // Entry 0 is the run "ab", entry 1 the Enter and entry 2 the run "cd".
    EXPECT_EQ(s.editor.history().undo[1].kind, EditKind::Structure);
    // The first undo removes "cd" and the second joins the blocks again, which puts the caret back
    // after "ab".
    s.play("{Undo}{Undo}");
    EXPECT_EQ(s.marked(), "A: ab|");
}

TEST(SetKind, ParenthesesMoveTheMarks) {
    core::Script script = testing::script_from_marked("P: (ab)");
    // Bytes 1 to 3 of "(ab)" are the letters without the parentheses. Ranges exclude their end.
    script.blocks[0].marks.push_back({{1, 3}, {true, false, false}});
    Editor editor(std::move(script));
    editor.set_caret(0, 3, SelectMode::Move);
    // Leaving the parenthetical kind strips the opening parenthesis, so everything behind it moves
    // back by one byte: the mark goes from {1, 3} to {0, 2} and the caret from 3 to 2. Without
    // that shift the mark would reach past the end of "ab".
    editor.set_kind(BlockKind::Action);
    const core::Block& block = editor.script().blocks[0];
    EXPECT_EQ(block.text, "ab");
    ASSERT_EQ(block.marks.size(), 1u);
    EXPECT_EQ(block.marks[0].range, (core::ByteRange{0, 2}));
    EXPECT_EQ(editor.selection().caret.byte, 2u);
    editor.set_kind(BlockKind::Parenthetical);
    EXPECT_EQ(editor.script().blocks[0].text, "(ab)");
    EXPECT_EQ(editor.script().blocks[0].marks[0].range, (core::ByteRange{1, 3}));
    std::uint64_t count = editor.change_count();
    // Setting the kind a block already has must not count as a change, nor wrap the text in a
    // second pair of parentheses.
    editor.set_kind(BlockKind::Parenthetical);
    EXPECT_EQ(editor.change_count(), count);
}

// Enter at the very start of a paragraph leaves an empty block before it. What belongs to the
// text stays with the text; only the page break and page lock belong to the place.
TEST(EnterAtStart, KeepsTheParagraphsOwnMaterialWithItsText) {
    core::Script script = testing::script_from_marked("H: INT. HOUSE");
    core::Block& b = script.blocks[0];
    // Fill in the fields that could end up on the wrong side of the split, so that each can be
    // looked for in both blocks afterwards.
    b.note = "scene note";
    b.comments.push_back({"", "c", "", "2024-01-01", false});
    b.tag = core::TagColour::Green;
    b.scene_number = "12";
    b.revision = 2;
    b.page_break_before = true;
    b.page_lock = core::PageLock{"7", false};
    b.alternates.push_back({"EXT. HOUSE", {}});
    b.alternate_at = 1;
    Editor editor(std::move(script));
    editor.set_caret(0, 0, SelectMode::Move);
    editor.enter();

    const auto& blocks = editor.script().blocks;
    ASSERT_EQ(blocks.size(), 2u);
    const core::Block& empty = blocks[0];
    const core::Block& text = blocks[1];
    EXPECT_EQ(empty.text, "");
    // The empty block keeps the heading kind. That differs from Enter at the end of a heading,
    // which opens an action.
    EXPECT_EQ(empty.kind, BlockKind::SceneHeading);
    EXPECT_TRUE(empty.note.empty());
    EXPECT_TRUE(empty.comments.empty());
    EXPECT_FALSE(empty.tag);
    EXPECT_FALSE(empty.scene_number);
    EXPECT_FALSE(empty.revision);
    EXPECT_TRUE(empty.alternates.empty());
    EXPECT_TRUE(empty.page_break_before);
    ASSERT_TRUE(empty.page_lock);

    EXPECT_EQ(text.text, "INT. HOUSE");
    EXPECT_EQ(text.note, "scene note");
    EXPECT_EQ(text.comments.size(), 1u);
    EXPECT_EQ(text.tag, core::TagColour::Green);
    EXPECT_EQ(text.scene_number, "12");
    EXPECT_EQ(text.revision, 2);
    EXPECT_EQ(text.alternates.size(), 1u);
    EXPECT_EQ(text.alternate_at, 1u);
    EXPECT_FALSE(text.page_break_before);
    EXPECT_FALSE(text.page_lock);

    // Backspace on the empty block now loses nothing of the paragraph.
    editor.delete_backward();
    // The block that is left is the one with the text, so its note and scene number are still
    // there.
    ASSERT_EQ(editor.script().blocks.size(), 1u);
    EXPECT_EQ(editor.script().blocks[0].note, "scene note");
    EXPECT_EQ(editor.script().blocks[0].scene_number, "12");
}

TEST(EnterInTheMiddle, FirstPartKeepsTheFieldsAndNeitherKeepsAlternates) {
    core::Script script = testing::script_from_marked("A: abcd");
    script.blocks[0].note = "n";
    script.blocks[0].alternates.push_back({"x", {}});
    Editor editor(std::move(script));
    editor.set_caret(0, 2, SelectMode::Move);
    // Splits "abcd" into "ab" and "cd". Unlike Enter at the start, which keeps the alternates with
    // the whole text, this drops them from both halves.
    editor.enter();
    const auto& blocks = editor.script().blocks;
    EXPECT_EQ(blocks[0].note, "n");
    EXPECT_TRUE(blocks[1].note.empty());
    EXPECT_TRUE(blocks[0].alternates.empty());
    EXPECT_TRUE(blocks[1].alternates.empty());
}

TEST(EnterTabFlow, RevisionMarkingMarksOnlyChangedBlocks) {
    core::Script script = testing::script_from_marked("A: abcd");
    script.settings.revision = 3;
    script.settings.mark_revisions = true;
    Editor editor(std::move(script));
    // Byte 4 is the end of "abcd", so the first Enter leaves that text as it was and only the new
    // block gets level 3. The second Enter, at byte 2, changes the block itself, and both halves
    // are marked.
    editor.set_caret(0, 4, SelectMode::Move);
    editor.enter();
    EXPECT_FALSE(editor.script().blocks[0].revision);
    EXPECT_EQ(editor.script().blocks[1].revision, 3);
    editor.set_caret(0, 2, SelectMode::Move);
    editor.enter();
    EXPECT_EQ(editor.script().blocks[0].revision, 3);
    EXPECT_EQ(editor.script().blocks[1].revision, 3);
}

TEST(DualDialogue, OnlyASecondSpeechCanBecomeDual) {
    struct DualCase {
        std::string_view name, before;
        bool changed;
    };
    // A speech needs another speech before it to pair with. BOB after ANN has one, while BOB right
    // after a heading does not. The caret may stand in the dialogue, as long as there is a cue
    // above it.
    const DualCase cases[] = {
        {"cue right after a heading", "H: INT. X\nC: |BOB\nD: Hi.", false},
        {"cue after another speech", "C: ANN\nD: Hi.\nC: BOB\nD: Yo|.", true},
        {"caret in an action", "A: |x", false},
        {"speech without a cue above", "D: |Hi.", false},
    };
    for (const DualCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.before);
        std::string before = s.marked();
        EXPECT_EQ(s.editor.toggle_dual_dialogue(), c.changed);
        // A refused toggle must leave the count at 0, so it does not make the document look
        // changed.
        EXPECT_EQ(s.editor.change_count(), c.changed ? 1u : 0u);
        EXPECT_EQ(s.marked(), before); // the caret stays put
    }

    // A speech cannot pair with a cue that is itself dual; removing the mark always works.
    Session t("C: ANN\nD: Hi.\nC: BOB\nD: Yo|.\nC: CY\nD: Z");
    ASSERT_TRUE(t.editor.toggle_dual_dialogue());
    // The flag sits on the cue, BOB in block 2, although the caret is in his dialogue in block 3.
    EXPECT_TRUE(t.editor.script().blocks[2].dual);
    t.editor.set_caret(5, 0, SelectMode::Move);
    // CY follows BOB, whose cue is now dual, so this toggle is refused.
    EXPECT_FALSE(t.editor.toggle_dual_dialogue());
    t.editor.set_caret(3, 0, SelectMode::Move);
    EXPECT_TRUE(t.editor.toggle_dual_dialogue());
    EXPECT_FALSE(t.editor.script().blocks[2].dual);
}

} // namespace
} // namespace darv::editor
