/*
 * Checks edits that treat a heading and the blocks below it as one scene: moving, omitting and
 * tagging. Scenes have no object of their own; their ranges are worked out from the headings, so
 * scene indexes must be read afresh after an edit. The tests compare the printed blocks with the
 * caret, or the change count where a call has to be refused without a trace.
 */
#include "darv/editor/editor.h"
#include "support/marked_text.h"

#include <gtest/gtest.h>

namespace darv::editor {
namespace {

using testing::editor_from_marked;
using testing::print_marked;
using testing::script_from_marked;

// By block index: intro is 0, ONE is 1, TWO is 3 and THREE is 6. The intro stands above the first
// heading and belongs to no scene.
constexpr std::string_view three_scenes = "A: intro\nH: ONE\nA: a1\nH: TWO\nA: b1\nA: b2\nH: THREE";

TEST(Scenes, RangesStartAtEachHeading) {
    Editor editor(script_from_marked(three_scenes));
    // Each range excludes its end, which is the next heading or, for the last scene, the number of
    // blocks. A heading alone is a full scene, as in {6, 7}.
    std::vector<SceneRange> expected = {{1, 3}, {3, 6}, {6, 7}};
    EXPECT_EQ(editor.scene_ranges(), expected);
}

TEST(MoveScene, SwapsWithTheNeighbourAndTheCaretTravels) {
    Editor editor = editor_from_marked("A: intro\nH: ONE\nA: a|1\nH: TWO\nA: b1\nA: b2\nH: THREE");
    // ONE has two blocks and TWO has three, so the neighbours differ in length and the caret's
    // block goes from 2 to 5. Its byte within the text stays 1.
    ASSERT_TRUE(editor.move_scene(0, SceneDirection::Down));
    EXPECT_EQ(print_marked(editor), "A: intro\nH: TWO\nA: b1\nA: b2\nH: ONE\nA: a|1\nH: THREE");
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(print_marked(editor), "A: intro\nH: ONE\nA: a|1\nH: TWO\nA: b1\nA: b2\nH: THREE");
}

TEST(MoveScene, RefusesAtTheEdges) {
    Editor editor(script_from_marked(three_scenes));
    EXPECT_FALSE(editor.move_scene(0, SceneDirection::Up));
    EXPECT_FALSE(editor.move_scene(2, SceneDirection::Down));
    EXPECT_FALSE(editor.move_scene(9, SceneDirection::Up));
    EXPECT_EQ(editor.change_count(), 0u);
    // The caret above the first heading has no scene to move.
    EXPECT_FALSE(editor.move_current_scene(SceneDirection::Down));
    // Block 4 is "b1" in scene TWO. Moved up, TWO fills blocks 1 to 3, and the caret follows "b1"
    // to block 2.
    editor.set_caret(4, 0, SelectMode::Move);
    EXPECT_TRUE(editor.move_current_scene(SceneDirection::Up));
    EXPECT_EQ(editor.scene_ranges()[0], (SceneRange{1, 4}));
    EXPECT_EQ(editor.selection().caret.block, 2u);
}

TEST(MoveSceneTo, MovesBeforeTheTargetOrToTheEnd) {
    struct Case {
        std::string_view name;
        std::size_t from, to;
        bool moved;
        std::string_view after;
    };
    // The target is the scene to land in front of, counted before the move. With three scenes, 3
    // means the end and 4 is out of range. Moving scene 0 in front of scene 1 would leave the
    // order as it is, so it is refused too.
    const Case cases[] = {
        {"onto itself", 1, 1, false, ""},
        {"before its own successor", 0, 1, false, ""},
        {"past the end", 0, 4, false, ""},
        {"to the end", 0, 3, true, "A: intro\nH: TWO\nA: b1\nA: b2\nH: THREE\nH: ONE\nA: a1"},
        {"up to the front", 2, 0, true, "A: intro\nH: THREE\nH: ONE\nA: a1\nH: TWO\nA: b1\nA: b2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor(script_from_marked(three_scenes));
        editor.set_caret(0, 0, SelectMode::Move);
        EXPECT_EQ(editor.move_scene_to(c.from, c.to), c.moved);
        if (c.moved) {
            // Block 99 does not exist, so no caret mark is printed and the expected strings can
            // leave it out.
            std::string printed = print_marked(editor.script().blocks, {{99, 0}, {99, 0}});
            EXPECT_EQ(printed, c.after);
        } else {
            EXPECT_EQ(editor.change_count(), 0u);
        }
    }
    // The caret keeps its paragraph.
    Editor editor = editor_from_marked("H: ONE\nA: a|1\nH: TWO\nH: THREE");
    ASSERT_TRUE(editor.move_scene_to(0, 3));
    EXPECT_EQ(print_marked(editor), "H: TWO\nH: THREE\nH: ONE\nA: a|1");
}

TEST(OmitScene, WithLockedNumbersLeavesAnOmittedHeading) {
    core::Script script = script_from_marked("H: ONE\nA: a1\nH: TWO\nA: b1");
    script.blocks[0].scene_number = "1";
    script.blocks[2].scene_number = "2";
    Editor editor(std::move(script));
    // The heading and its action, blocks 2 and 3, become a single heading that keeps the number
    // "2". The scene before it is untouched.
    ASSERT_TRUE(editor.omit_scene(1, "OMITTED"));
    const auto& blocks = editor.script().blocks;
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2].text, "OMITTED");
    EXPECT_EQ(blocks[2].scene_number, "2");
    // A scene that is already omitted is refused, and so is an index past the last scene.
    EXPECT_FALSE(editor.omit_scene(1, "OMITTED"));
    EXPECT_FALSE(editor.omit_scene(5, "OMITTED"));
}

TEST(OmitScene, WithoutLockedNumbersRemovesTheScene) {
    struct Case {
        std::string_view name, before;
        std::size_t scene;
        std::string_view after;
    };
    // The caret goes to the end of the block before the gap, or to the start of the next heading
    // when nothing stands before it. Omitting the only scene leaves an empty heading, so the
    // script still has a block to hold the caret.
    const Case cases[] = {
        {"a later scene", "H: ONE\nA: a1\nH: TWO\nA: b1\nH: THREE", 1, "H: ONE\nA: a1|\nH: THREE"},
        {"the first scene", "H: ONE\nA: a1\nH: TWO", 0, "H: |TWO"},
        {"the only scene", "H: ONE\nA: a1", 0, "H: |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor(script_from_marked(c.before));
        ASSERT_TRUE(editor.omit_scene(c.scene, "OMITTED"));
        EXPECT_EQ(print_marked(editor), c.after);
    }
}

// Omitting the first scene: the heading's page lock lands on the block that now begins the
// script, where the heading stood.
TEST(OmitScene, FirstScenesPageLockLandsWhereTheSceneBegan) {
    core::Script script = script_from_marked("H: ONE\nA: a1\nH: TWO\nA: b1");
    // A page lock is not a scene number. Neither heading has a number here, so the scene is
    // removed outright instead of leaving an omitted heading.
    script.blocks[0].page_lock = core::PageLock{"1", false};
    Editor editor(std::move(script));
    ASSERT_TRUE(editor.omit_scene(0, "OMITTED"));
    const auto& blocks = editor.script().blocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].text, "TWO");
    ASSERT_TRUE(blocks[0].page_lock);
    EXPECT_EQ(blocks[0].page_lock->label, "1");
    EXPECT_FALSE(blocks[1].page_lock);
}

TEST(SetSceneTag, OnlyHeadingsAndOnlyChanges) {
    Editor editor(script_from_marked("H: ONE\nA: a1"));
    // Neither 1 nor 7 leads to a heading, so both calls are ignored.
    editor.set_scene_tag(1, 2);
    editor.set_scene_tag(7, 2);
    EXPECT_EQ(editor.change_count(), 0u);
    editor.set_scene_tag(0, 2);
    // Repeating the same tag adds no second undo entry.
    editor.set_scene_tag(0, 2);
    EXPECT_EQ(editor.script().blocks[0].tag, core::TagColour::Green);
    EXPECT_EQ(editor.history().undo.size(), 1u);
    // The value 5 clears the tag, while 2 gave Green. Clearing is a change of its own and makes
    // the second entry; clearing again adds nothing.
    editor.set_scene_tag(0, 5);
    EXPECT_FALSE(editor.script().blocks[0].tag);
    editor.set_scene_tag(0, 5);
    EXPECT_EQ(editor.history().undo.size(), 2u);
}

} // namespace
} // namespace darv::editor
