/*
 * Sends messages to an App holding a small script and checks what they leave behind in the script,
 * in the notice shown to the user and in the open overlays. The later tests call the refresh and
 * completion functions directly. Refresh is given a change count and a selection read earlier and
 * measures the editor's present state against them, which is how it tells an edit from a bare
 * caret move. Both values therefore have to be read before the action being checked.
 */
#include "editing/refresh.h"

#include "app/message.h"
#include "input/support/app_fixture.h"

#include <gtest/gtest.h>

namespace darv::app::editing {
namespace {

using core::BlockKind;
using testing::app_with;
using testing::script_of;

// Headings stand at blocks 0, 2 and 4, each followed by its action. The messages below count in
// two ways: OmitScene{2} means the third scene, while SetSceneTag{2, 1} means block 2, the heading
// of the second scene.
core::Script three_scenes() {
    return script_of({{BlockKind::SceneHeading, "INT. TEA STALL - DAY"},
                      {BlockKind::Action, "Zara pours tea."},
                      {BlockKind::SceneHeading, "EXT. ROOF - NIGHT"},
                      {BlockKind::Action, "The city hums."},
                      {BlockKind::SceneHeading, "INT. KITCHEN - NIGHT"},
                      {BlockKind::Action, "A kettle sings."}});
}

// Gives an empty string when there is no notice, so a comparison fails with a readable message
// instead of reading an empty optional.
std::string notice_text(const App& app) {
    return app.notice ? app.notice->text : std::string();
}

TEST(EditingCommands, RevisionLevelsStopAt255AndMarkingKeepsALevel) {
    App app = app_with(three_scenes());
    core::ScriptSettings s = app.editor.script().settings;
    s.revision = 255;
    app.editor.set_settings(s);
    // 255 is the highest level: the command stays there, and marking is on afterwards all the
    // same.
    app.update(Message::NextRevision{});
    EXPECT_EQ(app.editor.script().settings.revision, 255);
    EXPECT_TRUE(app.editor.script().settings.mark_revisions);
    EXPECT_TRUE(app.editor.has_unsaved_changes());

    s.revision = 3;
    s.mark_revisions = false;
    app.editor.set_settings(s);
    app.update(Message::MarkChanges{true});
    EXPECT_EQ(app.editor.script().settings.revision, 3);
    EXPECT_TRUE(app.editor.script().settings.mark_revisions);
    EXPECT_EQ(notice_text(app).rfind("Changes are marked as the ", 0), 0u) << notice_text(app);

    // Marking needs a level to mark with, so 0 becomes 1, whereas the 3 above was kept.
    s.revision = 0;
    app.editor.set_settings(s);
    app.update(Message::MarkChanges{true});
    EXPECT_EQ(app.editor.script().settings.revision, 1);
}

TEST(EditingCommands, LockingSceneNumbersShowsThemAndUnlockingLeavesThemShown) {
    App app = app_with(three_scenes());
    ASSERT_FALSE(app.editor.script().settings.scene_numbers);
    app.update(Message::LockSceneNumbers{true});
    EXPECT_TRUE(app.editor.script().settings.scene_numbers);
    EXPECT_TRUE(app.editor.script().has_locked_scene_numbers());
    EXPECT_EQ(notice_text(app), "Scene numbers locked. A scene added after 12 becomes 12A.");
    // Unlocking drops the locked numbers but not their display, which locking had switched on.
    app.update(Message::LockSceneNumbers{false});
    EXPECT_TRUE(app.editor.script().settings.scene_numbers);
    EXPECT_FALSE(app.editor.script().has_locked_scene_numbers());
}

TEST(EditingCommands, OmittingASceneExplainsItself) {
    App locked = app_with(three_scenes());
    locked.update(Message::LockSceneNumbers{true});
    locked.update(Message::OmitScene{2});
    EXPECT_EQ(notice_text(locked),
              "Scene \u20683\u2069 omitted; the others keep their numbers. Ctrl Z brings it back.");

    App plain = app_with(three_scenes());
    plain.update(Message::OmitScene{2});
    // With no locked numbers to preserve, the scene is deleted rather than omitted, and the notice
    // has to say which happened.
    EXPECT_EQ(notice_text(plain), "Scene \u20683\u2069 deleted. Ctrl Z brings it back.");

    App none = app_with(three_scenes());
    none.update(Message::OmitScene{7});
    // The scenes have indexes 0 to 2, so 7 matches none and no notice appears.
    EXPECT_FALSE(none.notice);

    core::Script urdu = script_of({{BlockKind::SceneHeading, "اندرونی۔ چائے خانہ - دن"},
                                   {BlockKind::Action, "زارا چائے ڈالتی ہے۔"}});
    App omitted = app_with(urdu);
    omitted.update(Message::LockSceneNumbers{true});
    omitted.update(Message::OmitScene{0});
    // Omitting leaves a placeholder where the heading was. Its wording is Urdu for this Urdu
    // script, although the test sets no interface language.
    EXPECT_EQ(omitted.editor.script().blocks[0].text, "حذف شدہ");
}

TEST(EditingCommands, RenamingACharacterWhoNeverSpeaksSaysNothing) {
    App app = app_with(script_of({{BlockKind::Character, "ZARA"}, {BlockKind::Dialogue, "Tea?"}}));
    app.update(Message::StartRename{"BILAL"});
    app.update(Message::RenameInputChanged{"OMAR"});
    app.update(Message::RenameCharacter{});
    // No Character block is named BILAL, so there is nothing to report, but the rename overlay
    // still closes.
    EXPECT_FALSE(app.notice);
    EXPECT_FALSE(app.overlays.rename);

    Task start = app.update(Message::StartRename{"ZARA"});
    EXPECT_EQ(start.widget_operations().size(), 2u) << "focus and select the rename field";
    app.update(Message::RenameInputChanged{"  SAMINA "});
    app.update(Message::RenameCharacter{});
    // The spaces typed around the new name are trimmed before it goes into the script.
    EXPECT_EQ(app.editor.script().blocks[0].text, "SAMINA");
    EXPECT_EQ(notice_text(app), "Renamed ZARA to SAMINA in 1 places");
}

TEST(EditingCommands, DualDialogueRefusesOutsideASecondSpeech) {
    App app = app_with(three_scenes());
    // Block 1 is action, and this script has no speech at all, so there is no pair to set side by
    // side.
    app.editor.set_caret(1, 0, editor::SelectMode::Move);
    app.update(Message::ToggleDualDialogue{});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->kind, NoticeKind::Warning);
    EXPECT_EQ(app.notice->text,
              "Put the caret in a speech that follows another speech to set them side by side.");
}

TEST(EditingCommands, PastingNothingStillRefreshesAndPastedLinesBecomeBlocks) {
    App app = app_with(three_scenes());
    // "Zara pours tea." is 15 characters long, so the caret stands at its end and the pasted text
    // before the line break continues that block.
    app.editor.set_caret(1, 15, editor::SelectMode::Move);
    EXPECT_TRUE(app.update(Message::Paste{std::nullopt}).is_none());
    app.update(Message::Paste{std::string(" Steam.\r\nINT. SHOP - DAY")});
    EXPECT_EQ(app.editor.script().blocks[1].text, "Zara pours tea. Steam.");
    EXPECT_EQ(app.editor.script().blocks[2].kind, BlockKind::SceneHeading);
    EXPECT_EQ(app.pages.paginated.layouts.size() >= app.editor.script().blocks.size(), true)
        << "the pages follow the paste";
}

TEST(EditingCommands, TheTagPickerOpensClosesAndMoves) {
    App app = app_with(three_scenes());
    app.update(Message::ToggleTagPicker{0});
    EXPECT_EQ(app.overlays.tag_picker, 0u);
    app.update(Message::ToggleTagPicker{0});
    EXPECT_FALSE(app.overlays.tag_picker);
    app.update(Message::ToggleTagPicker{0});
    // Asking for another index while the picker is open moves it there in one step; only repeating
    // the same index closes it.
    app.update(Message::ToggleTagPicker{2});
    EXPECT_EQ(app.overlays.tag_picker, 2u);
    app.update(Message::HoverTagSwatch{3});
    app.update(Message::SetSceneTag{2, 1});
    EXPECT_FALSE(app.overlays.tag_picker);
    // Choosing a tag also resets the hovered swatch, here from 3 to 6.
    EXPECT_EQ(app.overlays.hovered_tag_swatch, 6);
    EXPECT_EQ(app.editor.script().blocks[2].tag, core::TagColour(1));
}

TEST(RefreshAfterEdit, FollowsEditsAndCaretMoves) {
    App app = app_with(three_scenes());
    // A move without an edit closes suggestions; a no-op returns no task.
    app.completion.completions = editor::CompletionList{{"DAY"}, 0, 0, 3};
    std::uint64_t count = app.editor.change_count();
    editor::Selection before = app.editor.selection();
    EXPECT_TRUE(refresh_after_edit(app, count, before).is_none());
    EXPECT_TRUE(app.completion.completions) << "nothing moved, the list stays";
    app.editor.set_caret(1, 3, editor::SelectMode::Move);
    refresh_after_edit(app, count, before);
    EXPECT_FALSE(app.completion.completions);

    // An edit closes the comparison view; an edit leaving a selection offers nothing.
    app.document.compare_view = CompareState{};
    // The selection is read again because the caret has moved since, while the count may stay:
    // only typing raises it, and the typed "x" is the edit to be noticed.
    before = app.editor.selection();
    app.editor.type_text("x");
    app.editor.select_all();
    refresh_after_edit(app, count, before);
    EXPECT_FALSE(app.document.compare_view);
    EXPECT_FALSE(app.completion.completions);

    // Typing at the end of a heading offers the times of day.
    before = app.editor.selection();
    // The count is read again so that the replacement below is the only edit refresh sees, not the
    // "x" typed earlier.
    count = app.editor.change_count();
    // Replacing the whole heading also ends the selection left by select_all, which would
    // otherwise keep suggestions away. The lone "N" after the dash is what NIGHT completes.
    app.editor.replace_in_block(2, 0, app.editor.script().blocks[2].text.size(), "EXT. ROOF - N");
    refresh_after_edit(app, count, before);
    ASSERT_TRUE(app.completion.completions);
    EXPECT_EQ(app.completion.completions->suggestions.front(), "NIGHT");
    EXPECT_EQ(app.completion.completion_highlight, 0u);
}

TEST(RefreshAfterEdit, CompletionsCycleAndAcceptWithinTheList) {
    App app = app_with(three_scenes());
    app.completion.completions = editor::CompletionList{{"DAY", "NIGHT", "DUSK"}, 0, 0, 0};
    cycle_completion(app, -1);
    // The highlight wraps at both ends: one step back from 0 lands on 2, the last of three, and
    // one step forward returns to 0.
    EXPECT_EQ(app.completion.completion_highlight, 2u);
    cycle_completion(app, 1);
    EXPECT_EQ(app.completion.completion_highlight, 0u);

    std::string before = app.editor.script().blocks[0].text;
    // The valid indexes are 0 to 2, so 3 is just past the end: the list closes, and the heading
    // must stay as it was.
    EXPECT_TRUE(accept_completion(app, 3).is_none());
    EXPECT_FALSE(app.completion.completions);
    EXPECT_EQ(app.editor.script().blocks[0].text, before);
}

} // namespace
} // namespace darv::app::editing
