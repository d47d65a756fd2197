/*
 * Tests typing, deletion, pasting and selection replacement by comparing editor states before and
 * after. Table rows go through run, which builds a Session from marked text, plays the steps and
 * compares the printed result, so the caret and block kinds are checked along with the text.
 * Comments, alternates and page locks have no marked form, so tests that need them set them on the
 * script before the Editor takes it over. The Bounds tests call the editor directly with bad
 * positions and malformed bytes.
 */
#include "darv/editor/editor.h"
#include "support/key_steps.h"
#include "support/marked_text.h"

#include <darv/core/emphasis.h>

#include <gtest/gtest.h>

namespace darv::editor {
namespace {

using core::BlockKind;
using testing::Session;

struct Case {
    std::string_view name, before, steps, after;
};

void run(const Case& c) {
    // The rows of a table share one EXPECT below, so the trace is what names the failing row.
    SCOPED_TRACE(c.name);
    Session s(c.before);
    s.play(c.steps);
    EXPECT_EQ(s.marked(), c.after);
}

TEST(Typing, KeyStepTable) {
    // In the last row the selection runs from byte 2 of the first block to byte 1 of the third:
    // "ab" and "yz" survive around the typed Q, and the middle block goes.
    const Case cases[] = {
        {"typing inserts at the caret", "A: ab|cd", "xy", "A: abxy|cd"},
        {"typing replaces a selection", "A: a^bc|d", "x", "A: ax|d"},
        {"an action that starts like a heading becomes one", "A: |", "INT.", "H: INT.|"},
        {"a prefix alone stays an action", "A: |", "INT", "A: INT|"},
        {"closing parenthesis steps over", "P: (beat|)", ")", "P: (beat)|"},
        {"closing parenthesis elsewhere is typed", "P: (be|at)", ")", "P: (be)|at)"},
        {"typed text with a line feed is a paste", "A: a|b", "{Paste:x\ny}", "A: ax\nA: y|b"},
        {"Shift+Enter keeps one block", "A: a|b", "{S-Enter}", "A: a¶|b"},
        {"selection over three blocks keeps the first kind", "H: ab^c\nA: mid\nD: x|yz", "Q",
         "H: abQ|yz"},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

TEST(Typing, HeadingDetectionAndItsKeysAreOneUndoStep) {
    Session s("A: |");
    // The four keys come 100 ms apart, and the full stop is what turns the action into a heading.
    // A single undo must take back both the text and the change of kind.
    s.play("INT.");
    EXPECT_EQ(s.editor.history().undo.size(), 1u);
    s.play("{Undo}");
    EXPECT_EQ(s.marked(), "A: |");
}

TEST(Typing, PendingEmphasisGivesExactlyItsFlags) {
    Session s("A: |");
    s.editor.type_text("ab");
    // Make "ab" italic, then ask for bold at the caret after it.
    s.editor.set_selection(0, 0, 0, 2);
    s.editor.toggle_emphasis({false, true, false});
    s.editor.set_caret(0, 1, SelectMode::Move);
    // With nothing selected, the toggle marks no text but sets the emphasis of what is typed next.
    // It starts from the italic on the left of the caret, so adding bold gives both.
    s.editor.toggle_emphasis({true, false, false});
    ASSERT_TRUE(s.editor.pending_emphasis());
    s.editor.type_text("X");
    s.editor.type_text("Y");
    const core::Block& block = s.editor.script().blocks[0];
    // X and Y take bytes 1 to 3 of the four. Both are checked, since the pending flags must hold
    // for more than one keystroke.
    EXPECT_EQ(block.text, "aXYb");
    // Bold and italic both pending: the text before the caret was italic.
    EXPECT_TRUE(core::range_has_emphasis(block.marks, 4, 1, 3, {true, true, false}));
    EXPECT_TRUE(s.editor.pending_emphasis());
    // Typing does not use up the pending emphasis; moving the caret drops it.
    s.editor.set_caret(0, 0, SelectMode::Move);
    EXPECT_FALSE(s.editor.pending_emphasis());
}

TEST(Deletion, KeyStepTable) {
    // A cluster may span several code points: "e\xCC\x81" is an e with a combining accent, three
    // bytes that one {Del} removes. In a join the earlier block's kind wins, unless that block is
    // empty; then the later block stays with its own kind. {C-BS} takes trailing spaces together
    // with the word before them, but stops after a run of punctuation, so "two, " loses only the
    // comma and the space.
    const Case cases[] = {
        {"backspace removes a cluster", "A: ab|", "{BS}", "A: a|"},
        {"backspace removes a whole emoji", "A: a👨‍👩‍👧‍👦|", "{BS}", "A: a|"},
        {"backspace at the start joins into the earlier kind", "H: one\nD: |two", "{BS}",
         "H: one|two"},
        {"backspace after an empty block keeps this kind", "H: \nD: |two", "{BS}", "D: |two"},
        {"backspace at the very start does nothing", "A: |ab", "{BS}", "A: |ab"},
        {"delete removes a cluster", "A: |e\xCC\x81x", "{Del}", "A: |x"},
        {"delete at the end joins the next block", "A: ab|\nD: cd", "{Del}", "A: ab|cd"},
        {"delete on an empty block pulls the next one up", "A: |\nD: cd", "{Del}", "D: |cd"},
        {"delete at the end of the last block does nothing", "A: ab|", "{Del}", "A: ab|"},
        {"word backspace takes the word and its spaces", "A: one two  |", "{C-BS}", "A: one |"},
        {"word backspace takes a comma run and a space", "A: one two, |", "{C-BS}", "A: one two|"},
        {"word backspace at the start joins", "A: one\nA: |two", "{C-BS}", "A: one|two"},
        {"word backspace over white space only", "A:    |x", "{C-BS}", "A: |x"},
        {"cut removes the selection", "A: a^bc|d", "{Cut}", "A: a|d"},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

TEST(Deletion, RecordsNothingAtTheDocumentEdges) {
    Session s("A: |ab");
    s.play("{BS}");
    // The printed state would look the same if an edit that changed nothing had been recorded, so
    // the change count and the undo list are read instead.
    EXPECT_EQ(s.editor.change_count(), 0u);
    Session t("A: ab|");
    t.play("{Del}");
    EXPECT_TRUE(t.editor.history().undo.empty());
}

TEST(Paste, KeyStepTable) {
    // The first pasted line joins the block at the caret and keeps its kind, and the text after
    // the caret moves behind the last line. In the first row X therefore gets "a" in the dialogue,
    // and Y ends up after "b" in a new action. "\r\n" counts as one line end.
    const Case cases[] = {
        {"lines become blocks, headings detected", "D: X|Y", "{Paste:a\r\nINT. HOUSE\nb}",
         "D: Xa\nH: INT. HOUSE\nA: b|Y"},
        {"a line with a final line feed", "A: ab|cd", "{Paste:x\n}", "A: abx\nA: |cd"},
        {"lone carriage returns cut lines too", "A: |", "{Paste:a\rb}", "A: a\nA: b|"},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

TEST(Paste, KeepsAlternatesOnTheBlockThatKeepsItsText) {
    core::Script script = testing::script_from_marked("A: abc");
    script.blocks[0].alternates.push_back({"other", {}});
    script.blocks[0].alternate_at = 1;
    Editor editor(std::move(script));
    editor.set_caret(0, 3, SelectMode::Move);
    // The pasted text starts with a line feed, so nothing is added to "abc" and block 0 keeps its
    // alternates and its place among them. The new block starts without any.
    editor.insert_multiline("\nnew");
    ASSERT_EQ(editor.script().blocks.size(), 2u);
    EXPECT_EQ(editor.script().blocks[0].alternates.size(), 1u);
    EXPECT_EQ(editor.script().blocks[0].alternate_at, 1u);
    EXPECT_TRUE(editor.script().blocks[1].alternates.empty());
}

TEST(ClipboardText, JoinsBlocksWithALineFeed) {
    Session s("A: ab^cd\nD: ef\nA: gh|ij");
    EXPECT_EQ(s.editor.selected_text(), "cd\nef\ngh");
    Session empty("A: ab|");
    EXPECT_EQ(empty.editor.selected_text(), "");
    // Cutting with an empty selection returns no text and must not count as a change.
    EXPECT_EQ(empty.editor.cut_selection(), "");
    EXPECT_EQ(empty.editor.change_count(), 0u);
}

TEST(Selection, ReplacingInsideOneBlockKeepsCommentsOnce) {
    core::Script script = testing::script_from_marked("A: abc");
    script.blocks[0].comments.push_back({"", "note", "", "2024-01-01", false});
    Editor editor(std::move(script));
    // The selection starts and ends in the same block, so taking the comments of both ends would
    // store the note twice.
    editor.set_selection(0, 1, 0, 2);
    editor.type_text("x");
    EXPECT_EQ(editor.script().blocks[0].comments.size(), 1u);
}

TEST(Selection, SpanningBlocksKeepsTheCommentsOfFirstAndLast) {
    core::Script script = testing::script_from_marked("H: ab\nA: mid\nD: xy");
    for (auto& block : script.blocks) {
        // Each comment repeats its block's text, so the survivors can be told apart after the
        // merge.
        block.comments.push_back({"", block.text, "", "2024-01-01", false});
    }
    Editor editor(std::move(script));
    // Block 1 lies wholly inside the selection, so its comment "mid" goes with it.
    editor.set_selection(0, 1, 2, 1);
    editor.type_text("Q");
    ASSERT_EQ(editor.script().blocks.size(), 1u);
    const auto& comments = editor.script().blocks[0].comments;
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[0].text, "ab");
    EXPECT_EQ(comments[1].text, "xy");
}

// Backspace after an empty block, Delete on an empty block: the page lock of the empty block
// lands on the block that now stands in its place, not on the one after it.
TEST(PageLockHandOn, LandsWhereTheLockedBlockStood) {
    struct LockCase {
        std::string_view name, before, steps;
        std::size_t locked;
    };
    const LockCase cases[] = {
        {"backspace after an empty locked block", "A: \nD: |two\nA: three", "{BS}", 0},
        {"delete on an empty locked block", "A: |\nD: two\nA: three", "{Del}", 0},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        core::Script script = testing::script_from_marked(c.before);
        script.blocks[0].page_lock = core::PageLock{"12A", true};
        // script_from_marked drops the marks, so the text is parsed a second time to get the
        // selection.
        testing::MarkedState state = testing::parse_marked(c.before);
        Editor editor(std::move(script));
        editor.set_selection(state.selection);
        // play_keys needs a clock to move, but this editor is not connected to it; no step here
        // depends on time.
        testing::FakeClock clock;
        testing::play_keys(editor, clock, c.steps);
        const auto& blocks = editor.script().blocks;
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(blocks[c.locked].text, "two");
        ASSERT_TRUE(blocks[c.locked].page_lock);
        EXPECT_EQ(blocks[c.locked].page_lock->label, "12A");
        // The label moves on with the lock, but the continued flag is cleared. The undo below must
        // bring the flag back on the empty block.
        EXPECT_FALSE(blocks[c.locked].page_lock->continued);
        EXPECT_FALSE(blocks[1].page_lock);
        // One undo restores every block as it was.
        ASSERT_TRUE(editor.undo());
        EXPECT_EQ(editor.script().blocks.size(), 3u);
        EXPECT_TRUE(editor.script().blocks[0].page_lock->continued);
        EXPECT_FALSE(editor.script().blocks[1].page_lock);
    }
}

TEST(PageLockHandOn, JoiningPassesTheLockToTheFollowingBlock) {
    core::Script script = testing::script_from_marked("A: one\nD: two\nA: three");
    script.blocks[1].page_lock = core::PageLock{"3", false};
    Editor editor(std::move(script));
    editor.set_caret(1, 0, SelectMode::Move);
    // "two" is joined onto "one", so no block starts where the locked one stood. Its lock goes to
    // "three", which becomes block 1, and not to the joined block.
    editor.delete_backward();
    const auto& blocks = editor.script().blocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].text, "onetwo");
    EXPECT_FALSE(blocks[0].page_lock);
    ASSERT_TRUE(blocks[1].page_lock);
    EXPECT_EQ(blocks[1].page_lock->label, "3");
}

// No caller input may index past a block or cut a character in two.
TEST(Bounds, CallerPositionsAreClampedOrRefused) {
    // "ñ" takes bytes 1 and 2, so the text is four bytes long and offset 2 falls inside a
    // character.
    Editor editor(testing::script_from_marked("A: añb"));
    std::string before = testing::print_marked(editor);
    editor.delete_range_in_block(5, 0, 1);
    editor.delete_range_in_block(0, 2, 3); // inside "ñ"
    editor.delete_range_in_block(0, 3, 1); // end before start
    editor.replace_in_block(0, 2, 2, "x");
    editor.replace_in_block(9, 0, 0, "x");
    EXPECT_EQ(testing::print_marked(editor), before);
    EXPECT_EQ(editor.change_count(), 0u);

    editor.delete_range_in_block(0, 3, 99); // end clamped to the text
    EXPECT_EQ(editor.script().blocks[0].text, "añ");

    // The caret at byte 2 would cut "ñ" in two, so it moves back to 1. The anchor becomes the end
    // of the only block, byte 3.
    editor.set_selection(7, 99, 0, 2); // anchor clamped into the last block
    EXPECT_EQ(editor.selection().anchor, (TextPos{0, 3}));
    EXPECT_EQ(editor.selection().caret, (TextPos{0, 1}));
    // The selection covers bytes 1 to 3, which leaves "a" outside it. The blocks concerned run
    // from first up to, but not including, end.
    SplitBlock split = editor.split_at_selection();
    EXPECT_EQ(split.first, 0u);
    EXPECT_EQ(split.end, 1u);
    EXPECT_EQ(split.block.text, "a");
}

// Text from callers (keys, clipboard, panels) never puts invalid UTF-8 into a block.
TEST(Bounds, InvalidUtf8FromCallersBecomesReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    Editor editor(testing::script_from_marked("A: ab"));
    editor.set_caret(0, 1, SelectMode::Move);
    editor.type_text("\xFF");
    EXPECT_EQ(editor.script().blocks[0].text, "a" + replacement + "b");
    // Each bad byte gets its own replacement character: the lone lead byte gives one, and the
    // encoded surrogate on the second line gives three. The "b" after the caret moves to the new
    // block.
    editor.insert_multiline("\xC3\n\xED\xA0\x80");
    ASSERT_EQ(editor.script().blocks.size(), 2u);
    EXPECT_EQ(editor.script().blocks[0].text, "a" + replacement + replacement);
    EXPECT_EQ(editor.script().blocks[1].text, replacement + replacement + replacement + "b");
    // These four bytes encode a value above U+10FFFF, so each is replaced; at three bytes apiece
    // that fills the 12 compared below.
    editor.replace_in_block(1, 0, 0, "\xF4\x90\x80\x80");
    EXPECT_EQ(editor.script().blocks[1].text.substr(0, 12),
              replacement + replacement + replacement + replacement);
    editor.set_block_note(0, "ok \xE2\x82");
    EXPECT_EQ(editor.script().blocks[0].note, "ok " + replacement + replacement);
    // Well-formed text passes unchanged.
    editor.replace_in_block(0, 0, 0, "ñ€😀");
    EXPECT_TRUE(editor.script().blocks[0].text.starts_with("ñ€😀"));
}

} // namespace
} // namespace darv::editor
