/*
 * Checks comments, alternates and block notes through the editor's public calls. Each test starts
 * from a short marked script, makes changes and reads back the blocks, the caret or the undo
 * history. Calls with an index out of range are mixed in to show that they change nothing. The
 * note test runs on a session whose clock it moves by hand, since merging depends on the time
 * between edits.
 */
#include "darv/editor/editor.h"
#include "support/key_steps.h"
#include "support/marked_text.h"

#include <gtest/gtest.h>

namespace darv::editor {
namespace {

using testing::script_from_marked;

// The list includes the current text, at position alternate_at, so one comparison covers both the
// stored versions and the one in use.
std::vector<std::string> version_texts(const core::Block& block) {
    std::vector<std::string> texts;
    for (const core::TextVersion& v : block.versions()) {
        texts.push_back(v.text);
    }
    return texts;
}

TEST(Comments, AddAndRemoveAreStructureSteps) {
    Editor editor(script_from_marked("A: x"));
    EXPECT_FALSE(editor.add_comment(3, {"", "lost", "", "2024-01-01", false}));
    EXPECT_EQ(editor.change_count(), 0u);
    ASSERT_TRUE(editor.add_comment(0, {"", "first", "", "2024-01-01", false}));
    ASSERT_TRUE(editor.add_comment(0, {"", "second", "", "2024-01-01", false}));
    // A missing comment and a missing block: the history stays at the two steps made by the
    // additions.
    editor.remove_comment(0, 5);
    editor.remove_comment(2, 0);
    EXPECT_EQ(editor.history().undo.size(), 2u);
    editor.remove_comment(0, 0);
    ASSERT_EQ(editor.script().blocks[0].comments.size(), 1u);
    EXPECT_EQ(editor.script().blocks[0].comments[0].text, "second");
    EXPECT_EQ(editor.history().undo.back().kind, EditKind::Structure);
}

TEST(Alternates, KeepChooseCycleAndRemove) {
    Editor editor(script_from_marked("A: one"));
    // A default AlternateAdded is the failure result for a block that does not exist.
    EXPECT_EQ(editor.add_alternate(4), AlternateAdded{});
    AlternateAdded added = editor.add_alternate(0);
    EXPECT_TRUE(added);
    EXPECT_EQ(added.versions, 2u);
    // This reference is used only until the next edit; later checks fetch the block again.
    const core::Block& block = editor.script().blocks[0];
    EXPECT_EQ(version_texts(editor.script().blocks[0]), (std::vector<std::string>{"one", "one"}));
    EXPECT_EQ(block.alternate_at, 1u);

    // Make the versions distinguishable: edit the current text.
    editor.replace_in_block(0, 0, 3, "two");
    // Editing changes only the version in use, here version 1.
    EXPECT_EQ(version_texts(editor.script().blocks[0]), (std::vector<std::string>{"one", "two"}));
    std::size_t steps = editor.history().undo.size();
    editor.choose_alternate(0, 1); // already in use
    EXPECT_EQ(editor.history().undo.size(), steps);

    // The caret starts at byte 1 so that the check below can tell it was moved to the end of
    // "one".
    editor.set_caret(0, 1, SelectMode::Move);
    editor.cycle_alternate(0, 1); // wraps from the last version to version 0
    EXPECT_EQ(editor.script().blocks[0].text, "one");
    EXPECT_EQ(editor.script().blocks[0].alternate_at, 0u);
    EXPECT_EQ(editor.selection().caret, (TextPos{0, 3}));
    editor.cycle_alternate(0, -1); // wraps from version 0 to the last
    EXPECT_EQ(editor.script().blocks[0].text, "two");

    editor.add_alternate(0); // versions: one, two, two(current)
    EXPECT_EQ(editor.script().blocks[0].alternate_at, 2u);
    editor.remove_alternate(0, 2); // the version in use stays
    editor.remove_alternate(0, 3); // beyond the last
    // Two alternates plus the current text are three versions, so neither call removed one.
    EXPECT_EQ(editor.script().blocks[0].alternates.size(), 2u);
    // Removing a version ahead of the one in use moves its index down, from 2 to 1.
    editor.remove_alternate(0, 0);
    EXPECT_EQ(editor.script().blocks[0].alternate_at, 1u);
    EXPECT_EQ(version_texts(editor.script().blocks[0]), (std::vector<std::string>{"two", "two"}));
    editor.remove_alternate(0, 0); // the only alternate
    EXPECT_EQ(editor.script().blocks[0].alternate_at, 0u);
    EXPECT_TRUE(editor.script().blocks[0].alternates.empty());
}

// Edits 300 ms apart share one undo step, while a repeated note and a missing block add none.
// After a pause of 2000 ms the next change starts a second step.
TEST(BlockNote, TypingANoteMergesLikeTyping) {
    testing::Session s("A: x");
    s.editor.set_block_note(0, "a");
    s.clock.advance(std::chrono::milliseconds(300));
    s.editor.set_block_note(0, "ab");
    s.clock.advance(std::chrono::milliseconds(300));
    s.editor.set_block_note(0, "ab");
    s.editor.set_block_note(9, "zz");
    EXPECT_EQ(s.editor.history().undo.size(), 1u);
    EXPECT_EQ(s.editor.script().blocks[0].note, "ab");
    s.clock.advance(std::chrono::milliseconds(2000));
    s.editor.set_block_note(0, "abc");
    EXPECT_EQ(s.editor.history().undo.size(), 2u);
}

} // namespace
} // namespace darv::editor
