/*
 * Checks the edits that rewrite labels or marks across a whole script: page locks, scene numbers
 * and revision marks. Each test prepares the blocks, hands the script to an editor, runs one or
 * more of these calls and reads the blocks back. The returned bool tells whether anything changed,
 * so repeating a call that has nothing left to do gives false.
 */
#include "darv/editor/editor.h"
#include "support/marked_text.h"

#include <gtest/gtest.h>

namespace darv::editor {
namespace {

using testing::script_from_marked;

TEST(LockPages, SetsTheListAndTheSecondTimeChangesNothing) {
    core::Script script = script_from_marked("A: one\nA: two\nA: three");
    script.blocks[2].page_lock = core::PageLock{"old", false};
    Editor editor(std::move(script));
    editor.set_caret(1, 2, SelectMode::Move);
    // Each entry names a block by index, then its label and flag. The list replaces the earlier
    // locks as a whole, so block 2, which is not in it, loses "old".
    std::vector<PageLockEntry> pages = {{0, "1", false}, {1, "2", true}};
    ASSERT_TRUE(editor.lock_pages(pages));
    const auto& blocks = editor.script().blocks;
    EXPECT_EQ(blocks[0].page_lock, (core::PageLock{"1", false}));
    EXPECT_EQ(blocks[1].page_lock, (core::PageLock{"2", true}));
    EXPECT_FALSE(blocks[2].page_lock); // no longer starts a page
    EXPECT_EQ(editor.selection().caret, (TextPos{1, 2}));
    // A repeated lock must not add an undo step that would appear to do nothing.
    std::size_t steps = editor.history().undo.size();
    EXPECT_FALSE(editor.lock_pages(pages));
    EXPECT_EQ(editor.history().undo.size(), steps);
    ASSERT_TRUE(editor.unlock_pages());
    EXPECT_FALSE(editor.script().has_page_locks());
}

TEST(LockSceneNumbers, FreezesTheLabelsAsShown) {
    core::Script script = script_from_marked("H: A\nH: B\nH: NEW\nH: C");
    script.blocks[0].scene_number = "12";
    script.blocks[1].scene_number = "13";
    script.blocks[3].scene_number = "14";
    // This replaces the "13" set above, so the labels going in are 12, 12B, none and 14.
    script.blocks[1].scene_number = "12B";
    Editor editor(std::move(script));
    ASSERT_TRUE(editor.lock_scene_numbers());
    const auto& blocks = editor.script().blocks;
    EXPECT_EQ(blocks[0].scene_number, "12");
    EXPECT_EQ(blocks[1].scene_number, "12B");
    // The unnumbered heading takes the next letter after the label before it, 12B, and the labels
    // already present stay as they are.
    EXPECT_EQ(blocks[2].scene_number, "12C");
    EXPECT_EQ(blocks[3].scene_number, "14");
    ASSERT_TRUE(editor.unlock_scene_numbers());
    EXPECT_FALSE(editor.unlock_scene_numbers());
}

TEST(WholeScriptRewrites, NeverMarkRevisionsThemselves) {
    core::Script script = script_from_marked("H: A\nA: x");
    script.settings.revision = 2;
    script.settings.mark_revisions = true;
    Editor editor(std::move(script));
    ASSERT_TRUE(editor.lock_scene_numbers());
    ASSERT_TRUE(editor.lock_pages({{0, "1", false}}));
    for (const core::Block& block : editor.script().blocks) {
        EXPECT_FALSE(block.revision);
    }
    // The setting is still on afterwards, so the missing marks don't come at the cost of switching
    // off marking for later edits.
    EXPECT_TRUE(editor.script().settings.mark_revisions);
}

TEST(ClearRevisionMarks, IsOneUndoableStep) {
    core::Script script = script_from_marked("A: a\nA: b");
    script.blocks[0].revision = 1;
    script.blocks[1].revision = 4;
    Editor editor(std::move(script));
    ASSERT_TRUE(editor.clear_revision_marks());
    EXPECT_FALSE(editor.script().blocks[1].revision);
    EXPECT_FALSE(editor.clear_revision_marks());
    // One undo brings back both levels, 1 and 4, so clearing has to remember the level of each
    // block.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.script().blocks[0].revision, 1);
    EXPECT_EQ(editor.script().blocks[1].revision, 4);
}

TEST(MarkChangesSince, MarksVisibleChangesAtLevelOne) {
    core::Script older = script_from_marked("A: same\nA: old text\nA: was text\nA: keep");
    core::Script script = script_from_marked("A: same\nA: new text\nA:   \nA: keep");
    script.blocks[3].revision = 5; // unchanged blocks lose older marks
    Editor editor(std::move(script));
    std::vector<bool> flags = editor.mark_changes_since(older);
    // The flags report a difference in text, the marks only what can be seen. Block 2 went from
    // "was text" to spaces, so it is flagged true yet gets no revision level below.
    std::vector<bool> expected = {false, true, true, false};
    EXPECT_EQ(flags, expected);
    EXPECT_EQ(editor.script().settings.revision, 1);
    const auto& blocks = editor.script().blocks;
    EXPECT_FALSE(blocks[0].revision);
    EXPECT_EQ(blocks[1].revision, 1);
    EXPECT_FALSE(blocks[2].revision); // blank text is never marked
    EXPECT_FALSE(blocks[3].revision);
}

TEST(MarkChangesSince, RaisesTheLevelEvenWhenNothingChanges) {
    core::Script script = script_from_marked("A: same");
    Editor editor(script_from_marked("A: same"));
    // Passes only the list of blocks, where the test above passes a whole script. Both are
    // accepted.
    std::vector<bool> flags = editor.mark_changes_since(script.blocks);
    EXPECT_EQ(flags, std::vector<bool>{false});
    EXPECT_EQ(editor.script().settings.revision, 1);
    // Raising the level counts as a change to the document, but it leaves no undo entry.
    EXPECT_EQ(editor.change_count(), 1u);
    EXPECT_TRUE(editor.history().undo.empty());
}

} // namespace
} // namespace darv::editor
