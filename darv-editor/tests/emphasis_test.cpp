/*
 * Checks how bold and italic are switched on and off, over a selection and at a bare caret. With a
 * selection, toggle_emphasis edits the marks of the blocks as one undoable step. Without one it
 * only sets what the next typed text will carry, and the script stays unchanged. Marks are byte
 * ranges with flags, read back through the has helper.
 */
#include "darv/editor/editor.h"
#include "support/marked_text.h"

#include <darv/core/emphasis.h>

#include <gtest/gtest.h>

namespace darv::editor {
namespace {

using testing::script_from_marked;

constexpr core::Emphasis bold{true, false, false};
constexpr core::Emphasis italic{false, true, false};

bool has(const core::Block& block, std::size_t start, std::size_t end, core::Emphasis flags) {
    return core::range_has_emphasis(block.marks, block.text.size(), start, end,
                                    {flags.bold, flags.italic, flags.underline});
}

TEST(ToggleEmphasis, AddsOverAPartlyBoldSelectionThenRemoves) {
    core::Script script = script_from_marked("A: one two");
    // Only the t of "two" is bold, so the selection from 4 to 7 is partly bold. The first toggle
    // therefore fills in the rest, and only the second, finding it all bold, removes it.
    script.blocks[0].marks.push_back({{4, 5}, bold});
    Editor editor(std::move(script));
    editor.set_selection(0, 4, 0, 7);
    editor.toggle_emphasis(bold);
    EXPECT_TRUE(has(editor.script().blocks[0], 4, 7, bold));
    EXPECT_EQ(editor.selection(), (Selection{{0, 4}, {0, 7}}));
    editor.toggle_emphasis(bold);
    EXPECT_FALSE(has(editor.script().blocks[0], 4, 5, bold));
    // No mark without flags may stay behind once the bold is gone.
    EXPECT_TRUE(editor.script().blocks[0].marks.empty());
}

TEST(ToggleEmphasis, OtherFlagsStay) {
    core::Script script = script_from_marked("A: abc");
    script.blocks[0].marks.push_back({{0, 3}, bold});
    Editor editor(std::move(script));
    editor.set_selection(0, 0, 0, 3);
    editor.toggle_emphasis(italic);
    EXPECT_TRUE(has(editor.script().blocks[0], 0, 3, {true, true, false}));
}

TEST(ToggleEmphasis, AcrossBlocksChangesOnlyTheSelectedPartsInOneStep) {
    Editor editor(script_from_marked("A: abcd\nD: efgh"));
    // The selection takes "cd" of the first block and "ef" of the second; the halves outside it
    // must stay plain.
    editor.set_selection(0, 2, 1, 2);
    editor.toggle_emphasis(italic);
    const auto& blocks = editor.script().blocks;
    EXPECT_FALSE(has(blocks[0], 0, 2, italic));
    EXPECT_TRUE(has(blocks[0], 2, 4, italic));
    EXPECT_TRUE(has(blocks[1], 0, 2, italic));
    EXPECT_FALSE(has(blocks[1], 2, 4, italic));
    EXPECT_EQ(editor.history().undo.size(), 1u);
    EXPECT_TRUE(editor.selection_has_emphasis(italic));
    EXPECT_EQ(editor.emphasis_state(), italic);
}

TEST(ToggleEmphasis, WithNothingSelectedChangesOnlyWhatIsTypedNext) {
    core::Script script = script_from_marked("A: bold");
    script.blocks[0].marks.push_back({{0, 4}, bold});
    Editor editor(std::move(script));
    editor.set_caret(0, 4, SelectMode::Move);
    EXPECT_EQ(editor.emphasis_state(), bold);
    editor.toggle_emphasis(bold);
    // The toggle at the caret is not an edit, so the count stays 0 until something is typed.
    EXPECT_EQ(editor.change_count(), 0u);
    EXPECT_EQ(editor.emphasis_state(), core::Emphasis{});
    editor.type_text("x");
    EXPECT_EQ(editor.script().blocks[0].text, "boldx");
    // The x lands on bytes 4 to 5, right behind the bold word, and would be bold too but for the
    // pending toggle.
    EXPECT_FALSE(has(editor.script().blocks[0], 4, 5, bold));
}

TEST(EmphasisAtCaret, AtTheStartReadsTheFirstCharacter) {
    core::Script script = script_from_marked("A: ab");
    script.blocks[0].marks.push_back({{0, 1}, italic});
    Editor editor(std::move(script));
    // At byte 0 there is no character before the caret to read from, so the italic comes from the
    // a after it.
    EXPECT_EQ(editor.emphasis_at_caret(), italic);
}

TEST(ToggleEmphasis, MarksChangedBlocksAsRevised) {
    core::Script script = script_from_marked("A: ab\nA: cd");
    script.settings.revision = 2;
    script.settings.mark_revisions = true;
    Editor editor(std::move(script));
    editor.set_selection(0, 0, 0, 2);
    editor.toggle_emphasis(bold);
    // A change of emphasis alone marks the block as revised, though its text is the same.
    EXPECT_EQ(editor.script().blocks[0].revision, 2);
    EXPECT_FALSE(editor.script().blocks[1].revision);
}

} // namespace
} // namespace darv::editor
