/*
 * Exercises the editor's bookkeeping around an edit: the change and saved counts, the undo
 * entries, page locks, revision marks, caret clamping, and the cached counts and lists. Block
 * edits are made either straight through replace_blocks or by playing key steps in a Session. Each
 * edit raises the change count, and that count is what the unsaved state, the caches and
 * blocks_replaced_since are measured against. The tests therefore often note the count or a list
 * first, edit, and then compare.
 */
#include "darv/editor/editor.h"
#include "support/key_steps.h"
#include "support/marked_text.h"

#include <darv/core/stats.h>

#include <gtest/gtest.h>

namespace darv::editor {
namespace {

using core::BlockKind;
using testing::print_marked;
using testing::script_from_marked;

// Wraps one block in the vector that replace_blocks takes. The block is moved in, where a braced
// list would copy it.
std::vector<core::Block> one(core::Block block) {
    std::vector<core::Block> blocks;
    blocks.push_back(std::move(block));
    return blocks;
}

TEST(Editor, NewOnAnEmptyScriptHasOneEmptySceneHeading) {
    Editor editor{core::Script{}};
    ASSERT_EQ(editor.script().blocks.size(), 1u);
    // The heading is put in by the constructor and is no edit: the revision stays 0 and there is
    // nothing to undo, so a new document does not ask to be saved.
    EXPECT_EQ(editor.script().blocks[0], core::make_block(BlockKind::SceneHeading));
    EXPECT_EQ(editor.selection(), Selection{});
    EXPECT_EQ(editor.revision(), 0u);
    EXPECT_EQ(editor.saved_revision(), 0u);
    EXPECT_FALSE(editor.has_unsaved_changes());
    EXPECT_TRUE(editor.history().undo.empty());
    EXPECT_FALSE(editor.history().open);
}

TEST(Editor, UnsavedChangesFollowTheSavedCount) {
    Editor editor(script_from_marked("A: x"));
    EXPECT_FALSE(editor.has_unsaved_changes()); // a script handed in counts as saved
    editor.type_text("y");
    EXPECT_TRUE(editor.has_unsaved_changes());
    // Saving is only a matter of noting the current revision; the next typed letter moves past it
    // and the document is unsaved again.
    editor.set_saved_revision(editor.revision());
    EXPECT_FALSE(editor.has_unsaved_changes());
    editor.type_text("z");
    EXPECT_TRUE(editor.has_unsaved_changes());
    // A freshly installed document is marked unsaved until its first write.
    Editor fresh(script_from_marked("A: x"));
    // The largest count is one the new editor is not at, so it reads as unsaved although nothing
    // has been edited.
    fresh.set_saved_change_count(UINT64_MAX);
    EXPECT_TRUE(fresh.has_unsaved_changes());
}

TEST(ReplaceBlocks, PlacesAClampedCollapsedCaret) {
    struct Case {
        std::string_view name;
        std::size_t block, byte;
        TextPos expected;
    };
    // In "añb" the ñ takes bytes 1 and 2 and the text is 4 bytes long. Byte 99 is therefore cut to
    // 4, and byte 2, inside the ñ, goes back to 1. Block 7 becomes the last block, 1, with its
    // byte kept.
    const Case cases[] = {
        {"past the end of the text", 0, 99, {0, 4}},
        {"inside a multi-byte character", 0, 2, {0, 1}},
        {"past the last block", 7, 1, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor(script_from_marked("A: añb\nD: xy"));
        // A selection over both blocks comes first, so that the checks of caret and anchor below
        // show it collapsed by the replacement.
        editor.set_selection(0, 0, 1, 1);
        editor.replace_blocks(0, 1, one(core::make_block(BlockKind::Action, "añb")), c.block,
                              c.byte, EditKind::Other);
        EXPECT_EQ(editor.selection().caret, c.expected);
        EXPECT_EQ(editor.selection().anchor, c.expected);
        // The new text equals the old one, yet the replacement still counts as a change.
        EXPECT_EQ(editor.change_count(), 1u);
    }
}

TEST(ReplaceBlocks, HandsARemovedPageLockToTheFollowingBlock) {
    core::Script script = script_from_marked("A: one\nA: two\nA: three");
    script.blocks[1].page_lock = core::PageLock{"4A", true};
    Editor editor(std::move(script));
    // Block 1 goes and nothing takes its place, so its lock "4A" passes to "three", which moves up
    // to index 1. There the lock is no longer a continued one.
    editor.replace_blocks(1, 2, {}, 1, 0, EditKind::Deletion);
    const auto& blocks = editor.script().blocks;
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_TRUE(blocks[1].page_lock);
    EXPECT_EQ(blocks[1].page_lock->label, "4A");
    EXPECT_FALSE(blocks[1].page_lock->continued);
    // The entry covers the following block too, and undo restores both.
    EXPECT_EQ(editor.history().undo.back().removed.size(), 2u);
    ASSERT_TRUE(editor.undo());
    // The empty selection passed here puts the printed caret at 0.0; it says nothing of where undo
    // left the editor's own caret.
    EXPECT_EQ(print_marked(editor.script().blocks, {}), "A: |one\nA: two\nA: three");
    EXPECT_TRUE(editor.script().blocks[1].page_lock->continued);
    EXPECT_FALSE(editor.script().blocks[2].page_lock);
}

TEST(ReplaceBlocks, KeepsALockThatTheNewBlocksCarry) {
    core::Script script = script_from_marked("A: one\nA: two");
    script.blocks[0].page_lock = core::PageLock{"2", false};
    Editor editor(std::move(script));
    // Copying the whole block copies its lock too. As the new block carries the lock, none is
    // handed on to the block after it.
    core::Block copy = editor.script().blocks[0];
    copy.text = "uno";
    editor.replace_blocks(0, 1, one(copy), 0, 0, EditKind::Other);
    EXPECT_TRUE(editor.script().blocks[0].page_lock);
    EXPECT_FALSE(editor.script().blocks[1].page_lock);
}

TEST(ReplaceBlocks, DropsALockWhenTheFollowingBlockHasOne) {
    core::Script script = script_from_marked("A: one\nA: two");
    script.blocks[0].page_lock = core::PageLock{"1", false};
    script.blocks[1].page_lock = core::PageLock{"2", false};
    Editor editor(std::move(script));
    editor.replace_blocks(0, 1, {}, 0, 0, EditKind::Deletion);
    ASSERT_EQ(editor.script().blocks.size(), 1u);
    // The following block's own lock wins: "2" stays and the removed block's "1" is dropped.
    EXPECT_EQ(editor.script().blocks[0].page_lock->label, "2");
}

TEST(ReplaceBlocks, MarksRevisionsOnlyWhenMarkingIsOnAndALevelIsSet) {
    struct Case {
        std::string_view name;
        std::uint8_t level;
        bool marking;
        std::optional<std::uint8_t> changed, unchanged;
    };
    const Case cases[] = {
        {"level 0", 0, true, std::nullopt, std::nullopt},
        {"marking off", 3, false, std::nullopt, std::nullopt},
        {"level 3 with marking", 3, true, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Script script = script_from_marked("A: one\nA: two");
        script.settings.revision = c.level;
        script.settings.mark_revisions = c.marking;
        Editor editor(std::move(script));
        // Both blocks are replaced, but the second by an equal copy. At level 3 with marking on,
        // only the one whose text differs gets revision 3, so being inside the replaced range is
        // not enough to be marked.
        std::vector<core::Block> blocks = {core::make_block(BlockKind::Action, "ONE"),
                                           editor.script().blocks[1]};
        editor.replace_blocks(0, 2, std::move(blocks), 0, 0, EditKind::Other);
        EXPECT_EQ(editor.script().blocks[0].revision, c.changed);
        EXPECT_EQ(editor.script().blocks[1].revision, c.unchanged);
    }
}

TEST(Editor, CachesAreKeyedByTheChangeCount) {
    Editor editor(script_from_marked("C: ANN\nD: one two\nH: INT. HOUSE - DAY"));
    // ANN is 1, the speech 2 and the heading 4, since the hyphen standing alone counts as a word:
    // 7 in all.
    EXPECT_EQ(editor.word_count(), 7u);
    // Holding the pointer keeps the first list alive, so its address cannot be used again by the
    // newer list and the comparison after the edit means something.
    CharacterList first = editor.character_stats();
    EXPECT_EQ(editor.character_stats().get(), first.get());
    PlaceList places = editor.places();
    EXPECT_EQ(editor.places().get(), places.get());
    editor.set_caret(1, 0, SelectMode::Move);
    editor.type_text("zero ");
    EXPECT_EQ(editor.word_count(), 8u);
    EXPECT_NE(editor.character_stats().get(), first.get());
    // An old list stays valid for whoever still holds it.
    ASSERT_EQ(first->size(), 1u);
}

TEST(CaretPlacement, ClearsPendingEmphasisAffinityAndTheOpenFlag) {
    Editor editor(script_from_marked("A: abc"));
    editor.type_text("x");
    editor.toggle_emphasis({true, false, false});
    editor.set_affinity(Affinity{{0, 1}, true});
    ASSERT_TRUE(editor.history().open);
    // The caret already stands at byte 1, after the typed x. The placement moves nothing and must
    // still clear the pending emphasis, the affinity and the open entry.
    editor.place_caret({0, 1}, SelectMode::Extend);
    EXPECT_FALSE(editor.pending_emphasis());
    EXPECT_FALSE(editor.affinity());
    EXPECT_FALSE(editor.history().open);
    EXPECT_EQ(editor.selection().anchor, (TextPos{0, 1}));

    editor.set_preferred_x(12.5f);
    editor.select_all();
    EXPECT_EQ(editor.selection().caret, (TextPos{0, 4}));
    // Selecting everything moves the caret to the end of "xabc" but leaves the preferred x as it
    // was set.
    EXPECT_EQ(editor.preferred_x(), 12.5f);
}

// What the editor says changed since a count must describe the edits exactly enough for a
// pagination to lay out only those blocks: every block outside the change is the same block as
// before, and the change is no wider than the edits.
TEST(Editor, BlocksReplacedSinceCoverExactlyTheEditedBlocks) {
    struct Case {
        std::string_view name, before, steps;
        // The fields are the first block, how many old blocks went, and how many new ones stand
        // there. Enter in block 1 gives {1, 1, 2}. It is one unbroken range, so letters in blocks
        // 1 and 3 give {1, 3, 3}, with the untouched block 2 inside.
        core::ReplacedBlocks change;
    };
    const Case cases[] = {
        {"a letter", "A: one\nA: tw|o\nA: three", "x", {1, 1, 1}},
        {"Enter splits the block", "A: one\nA: tw|o\nA: three", "{Enter}", {1, 1, 2}},
        {"Backspace joins a block to the one above", "A: one\nA: |two\nA: three", "{BS}",
         {0, 2, 1}},
        {"Enter then Backspace", "A: one\nA: tw|o\nA: three", "{Enter}{BS}", {1, 1, 1}},
        {"a paste of three lines", "A: one\nA: tw|o\nA: three", "{Paste:a\nb\nc}", {1, 1, 3}},
        {"the paste undone", "A: one\nA: tw|o\nA: three", "{Paste:a\nb\nc}{Undo}",
         {1, 1, 1}},
        {"the paste undone and redone", "A: one\nA: tw|o\nA: three",
         "{Paste:a\nb\nc}{Undo}{Redo}", {1, 1, 3}},
        {"a selection over three blocks deleted", "A: one\nA: two\nA: three\nA: four",
         "{Select:0.1-2.2}{BS}", {0, 3, 1}},
        {"letters in two blocks", "A: one\nA: tw|o\nA: three\nA: four", "x{Caret:3.0}y",
         {1, 3, 3}},
        {"the last block taken out", "A: one\nA: two\nA: |", "{BS}", {1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::Session s(c.before);
        // This has to be a copy: the editor changes its own blocks during play, and a reference
        // would compare the script with itself.
        const std::vector<core::Block> before = s.editor.script().blocks;
        const std::uint64_t count = s.editor.change_count();
        s.play(c.steps);
        const std::vector<core::Block>& after = s.editor.script().blocks;
        const std::optional<core::ReplacedBlocks> change = s.editor.blocks_replaced_since(count);
        ASSERT_TRUE(change.has_value());
        EXPECT_EQ(*change, c.change);
        // These two checks stop the test before the loops, which could otherwise index outside
        // before or after.
        ASSERT_LE(change->first + change->removed, before.size());
        ASSERT_EQ(before.size() - change->removed + change->inserted, after.size());
        for (std::size_t i = 0; i < change->first; ++i) {
            EXPECT_EQ(before[i], after[i]) << "block " << i;
        }
        for (std::size_t i = change->first + change->removed; i < before.size(); ++i) {
            // Blocks behind the change shift by inserted minus removed. For {1, 1, 2}, before[2]
            // is compared with after[2 - 1 + 2], which is after[3]. The subtraction comes first
            // and cannot wrap, as i starts at first + removed.
            EXPECT_EQ(before[i], after[i - change->removed + change->inserted]) << "block " << i;
        }
    }
}

// Where the editor cannot vouch for the blocks it says so, and the caller compares them.
TEST(Editor, BlocksReplacedSinceIsUnknownWhereTheEditorCannotTell) {
    testing::Session s("A: one\nA: tw|o");
    const std::uint64_t start = s.editor.change_count();
    // Asked about the present count, the editor gives a known answer, an empty change, which is
    // different from nullopt.
    EXPECT_EQ(s.editor.blocks_replaced_since(start), core::ReplacedBlocks{});
    EXPECT_EQ(s.editor.blocks_replaced_since(start + 1), std::nullopt) << "a count it never had";

    s.play("x");
    core::ScriptSettings settings = s.editor.script().settings;
    settings.scene_numbers = !settings.scene_numbers;
    s.editor.set_settings(settings);
    EXPECT_EQ(s.editor.blocks_replaced_since(start), std::nullopt) << "settings changed since";
    // A count taken after the settings change is a fresh starting point: the edit that follows can
    // be described again.
    const std::uint64_t after_settings = s.editor.change_count();
    s.play("y");
    EXPECT_EQ(s.editor.blocks_replaced_since(after_settings), (core::ReplacedBlocks{1, 1, 1}));

    for (int i = 0; i < 300; ++i) {
        s.play("{Wait:2000}z");
    }
    EXPECT_EQ(s.editor.blocks_replaced_since(after_settings), std::nullopt)
        << "older than the edits it remembers";
    // Two editors built alike still differ in serial, so a change count can be told apart from the
    // same count in another editor.
    EXPECT_NE(Editor().serial(), Editor().serial());
}

} // namespace
} // namespace darv::editor
