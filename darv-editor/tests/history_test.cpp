/*
 * Checks how edits are grouped into undo entries and how undo and redo step through them. Keys are
 * typed through play_keys or straight into the editor, against a clock that the test controls,
 * because merging depends on the time between keystrokes. The result is then read from the length
 * of the undo list, from the change count, or from the text printed with its caret mark.
 */
#include "darv/editor/editor.h"
#include "support/key_steps.h"
#include "support/marked_text.h"

#include <gtest/gtest.h>

namespace darv::editor {
namespace {

using testing::play_keys;
using testing::print_marked;
using testing::Session;

TEST(UndoHistory, TypingMergesWhileKeystrokesFollowQuickly) {
    struct Case {
        std::string_view name, steps;
        std::size_t entries;
    };
    // The waits are 200 ms shorter than the pauses in the names, so the rest has to pass in
    // play_keys itself. A gap of 1.4 s still merges and one of exactly 1.5 s does not, so the
    // limit is exclusive. In the last case "ab", the deletion and "c" make three entries.
    const Case cases[] = {
        {"steady typing", "abc", 1},
        {"pause of 1.4 s", "a{Wait:1200}b", 1},
        {"pause of exactly 1.5 s", "a{Wait:1300}b", 2},
        {"caret placed at the same spot", "a{Caret:0.1}b", 2},
        {"Enter between", "a{Enter}b", 3},
        {"paste after typing", "a{Paste:xy}b", 3},
        {"backspace is its own kind", "ab{BS}c", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s("A: |");
        play_keys(s.editor, s.clock, c.steps);
        EXPECT_EQ(s.editor.history().undo.size(), c.entries);
    }
}

TEST(UndoHistory, UndoOfAMergedRunRestoresTheStateBeforeItsFirstKey) {
    Session s("A: x|y");
    play_keys(s.editor, s.clock, "abc");
    EXPECT_EQ(print_marked(s.editor), "A: xabc|y");
    EXPECT_TRUE(s.editor.undo());
    EXPECT_EQ(print_marked(s.editor), "A: x|y");
    EXPECT_FALSE(s.editor.undo());
}

TEST(UndoHistory, UndoThenRedoReturnsToTheEditAndCountsTwice) {
    Session s("A: one|");
    play_keys(s.editor, s.clock, "{Enter}two");
    std::string after = print_marked(s.editor);
    std::uint64_t count = s.editor.change_count();
    ASSERT_TRUE(s.editor.undo());
    ASSERT_TRUE(s.editor.redo());
    EXPECT_EQ(print_marked(s.editor), after);
    // Enter and "two" are separate entries, so the undo took back only "two". Undo and redo each
    // add one to the count.
    EXPECT_EQ(s.editor.change_count(), count + 2);
    // The count only grows, so a document saved before the undo counts as changed again even
    // though its text is back to what was saved.
    s.editor.set_saved_change_count(count);
    ASSERT_TRUE(s.editor.undo());
    ASSERT_TRUE(s.editor.redo());
    EXPECT_TRUE(s.editor.has_unsaved_changes());
}

TEST(UndoHistory, ANewEditEmptiesTheRedoList) {
    Session s("A: |");
    play_keys(s.editor, s.clock, "a{Undo}b");
    EXPECT_FALSE(s.editor.redo());
    EXPECT_EQ(print_marked(s.editor), "A: b|");
}

TEST(UndoHistory, CapsAtAThousandEntries) {
    Session s("A: |");
    // Enters do not merge, so 1001 of them overflow the list by one and the oldest entry is
    // dropped. The script grows from 1 block to 1002, and 1000 undos bring it down to 2.
    for (int i = 0; i < 1001; ++i) {
        s.editor.enter();
    }
    EXPECT_EQ(s.editor.history().undo.size(), max_undo_entries);
    int undone = 0;
    while (s.editor.undo()) {
        ++undone;
    }
    EXPECT_EQ(undone, 1000);
    // The first Enter can no longer be undone: two blocks remain.
    EXPECT_EQ(s.editor.script().blocks.size(), 2u);
}

TEST(UndoHistory, TagHistoryPushesAMarkerOnlyWhenNothingWasEdited) {
    Session s("A: |");
    std::uint64_t expected = s.editor.change_count();
    // The count still equals expected, so there is no newer edit to carry the tag and an entry is
    // pushed just for it.
    s.editor.tag_history(7, expected);
    EXPECT_EQ(s.editor.change_count(), expected + 1);
    EXPECT_EQ(s.editor.undo_tag(), 7u);
    ASSERT_TRUE(s.editor.undo());
    EXPECT_EQ(print_marked(s.editor), "A: |");
    EXPECT_EQ(s.editor.redo_tag(), 7u);

    // After an edit the tag lands on that edit's entry, and typing no longer merges into it.
    Session t("A: |");
    std::uint64_t before = t.editor.change_count();
    play_keys(t.editor, t.clock, "a");
    t.editor.tag_history(9, before);
    EXPECT_EQ(t.editor.history().undo.size(), 1u);
    EXPECT_EQ(t.editor.undo_tag(), 9u);
    play_keys(t.editor, t.clock, "b");
    EXPECT_EQ(t.editor.history().undo.size(), 2u);
    // The top entry is now the one for "b", and an entry without a tag reads as 0.
    EXPECT_EQ(t.editor.undo_tag(), 0u);
}

TEST(UndoHistory, ABackwardClockCountsAsNoTime) {
    Session s("A: |");
    s.editor.type_text("a");
    // A gap of minus 5 s is below the merge limit like a gap of zero, so "b" joins the entry of
    // "a".
    s.clock.advance(std::chrono::milliseconds(-5000));
    s.editor.type_text("b");
    EXPECT_EQ(s.editor.history().undo.size(), 1u);
}

} // namespace
} // namespace darv::editor
