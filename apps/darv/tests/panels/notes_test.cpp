/*
 * Checks the scene note and character profile editors by sending messages to an App and comparing
 * the text area with what the script stores. Each edit is stored as it is typed, with no separate
 * save, so the area and the stored note can differ, for instance in trailing line feeds. Scene
 * notes sit on heading blocks and are undone like other typing, while profiles are kept in a list
 * beside the blocks and add no undo steps. Existing text reaches the area as pending text, so a
 * test has to let it be typed in before editing it.
 */
#include "panels/notes.h"

#include "panels/support/panel_fixture.h"

#include <gtest/gtest.h>

namespace darv::app::panels {
namespace {

using core::BlockKind;
using namespace testing;

// The headings are blocks 1 and 3. Block 0 comes before both and so belongs to no scene.
core::Script two_scenes() {
    return script_of({{BlockKind::Action, "Before any scene."},
                      {BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                      {BlockKind::Action, "Ali waits."},
                      {BlockKind::SceneHeading, "EXT. STREET - NIGHT"},
                      {BlockKind::Character, "ALI"},
                      {BlockKind::Dialogue, "Hello."}});
}

TEST(SceneNotes, OpenOnTheCaretsSceneAndStoreWithoutTrailingLineFeeds) {
    App app = app_with(two_scenes());
    // The caret is in the action at block 2, so the note opened without an index is that of the
    // nearest heading above, block 1.
    app.editor.set_caret(2, 3, editor::SelectMode::Move);
    Task t = app.update(Message::EditSceneNote{std::nullopt});
    ASSERT_EQ(app.side.scene_note_target, 1u);
    EXPECT_EQ(operation_ids(t).back(), "scene-note");

    type_into<Message::SceneNoteEdited>(app, "Rain\n\n");
    EXPECT_EQ(app.editor.script().blocks[1].note, "Rain");
    EXPECT_EQ(app.side.scene_note_area.text, "Rain\n\n"); // the area keeps what was typed
    // Line feeds inside the note stay.
    type_into<Message::SceneNoteEdited>(app, "later");
    EXPECT_EQ(app.editor.script().blocks[1].note, "Rain\n\nlater");
}

TEST(SceneNotes, AreFilledFromTheNoteAndOnlyTextChangesAreStored) {
    core::Script script = two_scenes();
    script.blocks[3].note = "Cold";
    App app = app_with(script);
    app.update(Message::EditSceneNote{3});
    EXPECT_EQ(app.side.scene_note_area.text, ""); // emptied now, typed in on the next update
    type_pending(app);
    EXPECT_EQ(app.side.scene_note_area.text, "Cold");

    const std::uint64_t revision = app.editor.revision();
    // From the start, one step right puts the caret after the "C", which is why the "!" gives
    // "C!old". The moves use the same message as typing, so they have to be told apart by whether
    // the text changed.
    app.update(Message::SceneNoteEdited{move(AreaMotion::DocumentStart)});
    app.update(Message::SceneNoteEdited{move(AreaMotion::Right)});
    EXPECT_EQ(app.editor.revision(), revision) << "moving the caret stores nothing";
    app.update(Message::SceneNoteEdited{insert("!")});
    EXPECT_EQ(app.editor.script().blocks[3].note, "C!old");
}

TEST(SceneNotes, TypingIsOneUndoStepAndUndoLeavesProfilesAlone) {
    core::Script script = two_scenes();
    script.profiles.push_back({"ALI", "Tall"});
    App app = app_with(script);
    app.update(Message::EditSceneNote{1});
    type_into<Message::SceneNoteEdited>(app, "Rainfall");
    ASSERT_EQ(app.editor.script().blocks[1].note, "Rainfall");
    // All eight letters belong to one Typing step, so a single undo empties the note. The profile
    // is there to show that the undo doesn't touch it.
    EXPECT_EQ(app.editor.history().undo.back().kind, editor::EditKind::Typing);
    app.update(Message::Undo{});
    EXPECT_EQ(app.editor.script().blocks[1].note, "");
    EXPECT_EQ(app.editor.script().profiles.size(), 1u);
    EXPECT_EQ(app.editor.script().profiles[0].note, "Tall");
}

TEST(SceneNotes, RefusalsChangeNothing) {
    App app = app_with(two_scenes());
    // Before the first scene heading there is no scene to open.
    app.editor.set_caret(0, 0, editor::SelectMode::Move);
    EXPECT_TRUE(operation_ids(app.update(Message::EditSceneNote{std::nullopt})).empty());
    EXPECT_FALSE(app.side.scene_note_target);
    // A block that is not a heading.
    app.update(Message::EditSceneNote{2});
    EXPECT_FALSE(app.side.scene_note_target);
    // An edit after the editor closed is dropped.
    const std::uint64_t revision = app.editor.revision();
    app.update(Message::SceneNoteEdited{insert("x")});
    EXPECT_EQ(app.editor.revision(), revision);
    EXPECT_EQ(app.side.scene_note_area.text, "");
}

TEST(SceneNotes, FollowTheirHeadingWhenBlocksAreAddedBeforeIt) {
    App app = app_with(two_scenes());
    app.update(Message::EditSceneNote{3});
    // A paragraph added at the top while the note is open.
    core::Block extra;
    extra.text = "New opening line.";
    app.editor.replace_blocks(0, 0, {extra}, 0, 0, editor::EditKind::Structure);
    // The blocks were changed directly in the editor, so an update has to run before the target is
    // read. It then moves from 3 to 4, and the first heading, now at 2, must stay without a note.
    app.update(Message::TypePendingText{});
    ASSERT_EQ(app.side.scene_note_target, 4u);
    type_into<Message::SceneNoteEdited>(app, "Wet");
    EXPECT_EQ(app.editor.script().blocks[4].note, "Wet");
    EXPECT_EQ(app.editor.script().blocks[2].note, "");
}

TEST(CharacterProfiles, OpenTheStoredProfileWhateverTheCueCase) {
    core::Script script = two_scenes();
    script.profiles.push_back({"Ali", "Quiet, forty"});
    App app = app_with(script);
    // The cue differs from the stored name in case and carries an extension, yet it must find
    // "Ali" and not start a second profile.
    Task t = app.update(Message::EditCharacterProfile{"ALI (V.O.)"});
    EXPECT_EQ(operation_ids(t).back(), "character-profile");
    type_pending(app);
    ASSERT_EQ(app.side.profile_area.text, "Quiet, forty");
    // The first keystroke edits the stored note instead of replacing it.
    app.update(Message::CharacterProfileEdited{move(AreaMotion::DocumentEnd)});
    // The caret was moved to the end, so the full stop lands after "forty". The trailing line feed
    // isn't stored, as with scene notes.
    type_into<Message::CharacterProfileEdited>(app, ".\n");
    ASSERT_EQ(app.editor.script().profiles.size(), 1u);
    EXPECT_EQ(app.editor.script().profiles[0].note, "Quiet, forty.");
}

TEST(CharacterProfiles, AreCreatedByTheFirstTextAndRemovedWhenEmptiedWithoutUndoSteps) {
    App app = app_with(two_scenes());
    app.update(Message::EditCharacterProfile{"ZARA"});
    EXPECT_EQ(app.side.profile_area.text, "");
    // There is no stored profile for this name, so no text is waiting to be typed in.
    EXPECT_FALSE(app.side.pending_text);
    const std::size_t undo_depth = app.editor.history().undo.size();
    type_into<Message::CharacterProfileEdited>(app, "  ");
    EXPECT_TRUE(app.editor.script().profiles.empty()) << "blank text makes no profile";
    type_into<Message::CharacterProfileEdited>(app, "Hi");
    ASSERT_EQ(app.editor.script().profiles.size(), 1u);
    EXPECT_EQ(app.editor.script().profiles[0].name, "ZARA");
    EXPECT_TRUE(app.editor.has_unsaved_changes());
    // The area holds "  Hi", the two blanks typed earlier and two letters, so four backspaces
    // empty it.
    for (int i = 0; i < 4; ++i)
        app.update(Message::CharacterProfileEdited{backspace()});
    EXPECT_TRUE(app.editor.script().profiles.empty());
    // The depth is the same after creating, changing and removing the profile, although the script
    // did count as unsaved on the way.
    EXPECT_EQ(app.editor.history().undo.size(), undo_depth);
}

} // namespace
} // namespace darv::app::panels
