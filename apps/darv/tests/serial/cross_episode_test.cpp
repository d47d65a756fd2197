/*
 * Checks that renaming a character reaches each episode of a serial and can be undone as one step.
 * The open episode lives in the editor, while the others are stored as images before and after it.
 * A rename that touches stored episodes leaves a tag on the editor's undo step and a record in
 * undo_tag_images, which lets undo and redo swap the stored text along with the open script.
 * Opening another episode drops that record.
 */
#include "serial/cross_episode.h"

#include "app/message.h"
#include "serial/digests.h"
#include "serial/support/serial_fixture.h"

#include <darv/store/script_image.h>

#include <gtest/gtest.h>

namespace darv::app::serial {
namespace {

using core::BlockKind;
using testing::notice_text;
using testing::script_of;
using testing::serial_app;

// The name is always block 1, which is the block the tests read back.
core::Script with_cue(const std::string& name, const std::string& line) {
    return script_of({{BlockKind::SceneHeading, "INT. HOUSE - DAY"},
                      {BlockKind::Character, name},
                      {BlockKind::Dialogue, line}});
}

// Decodes a stored episode and returns its block 1, the cue name. The index counts from the first
// episode after the open one: with episode 0 open, index 0 is the second episode. An image that
// can't be decoded fails the test and gives an empty string.
std::string stored_dialogue(const App& app, std::size_t after_index) {
    auto script = store::episode_script_from_image(*app.document.serial->after[after_index].image);
    EXPECT_TRUE(script.has_value());
    return script ? script->blocks[1].text : "";
}

void rename(App& app, const std::string& from, const std::string& to) {
    // The message carries no names; the handler takes them from this state, so it has to be set
    // first.
    app.overlays.rename = RenameState{from, to};
    app.update(Message::RenameCharacter{});
}

TEST(CrossEpisode, RenameOnlyInStoredEpisodesUndoesAndRedoesThemAll) {
    App app = serial_app({with_cue("ZARA", "Tea?"), with_cue("ALI", "Yes."),
                          with_cue("ALI", "No.")},
                         0);
    // Kept to check after the undo that the stored image is equal to the one before the rename,
    // not just its cue.
    const auto old_image = app.document.serial->after[0].image;
    const auto revision = app.editor.revision();
    rename(app, "ALI", "OMAR");
    EXPECT_EQ(notice_text(app), "Renamed ALI to OMAR in 2 places, across the serial. Ctrl Z undoes "
                                "it in every episode while this one stays open.");
    EXPECT_EQ(stored_dialogue(app, 0), "OMAR");
    EXPECT_EQ(stored_dialogue(app, 1), "OMAR");
    // ALI is not in the open episode, so its text stays as it is. The revision still grows by one,
    // because undo needs a step that can carry the tag.
    EXPECT_EQ(app.editor.revision(), revision + 1) << "an empty step to undo";
    EXPECT_NE(app.editor.undo_tag(), 0u);
    EXPECT_EQ(app.document.episode_digests.at(1)->cast.at(0).name, "OMAR");
    EXPECT_TRUE(app.editor.has_unsaved_changes());

    app.update(Message::Undo{});
    EXPECT_EQ(stored_dialogue(app, 0), "ALI");
    EXPECT_EQ(stored_dialogue(app, 1), "ALI");
    EXPECT_EQ(*app.document.serial->after[0].image, *old_image);
    EXPECT_EQ(app.document.episode_digests.at(1)->cast.at(0).name, "ALI");
    EXPECT_EQ(app.editor.script().blocks[1].text, "ZARA");
    // Going forward and back once more shows that the stored text can be swapped in both
    // directions repeatedly.
    app.update(Message::Redo{});
    EXPECT_EQ(stored_dialogue(app, 1), "OMAR");
    app.update(Message::Undo{});
    EXPECT_EQ(stored_dialogue(app, 1), "ALI");
}

TEST(CrossEpisode, RenameOnlyInTheOpenEpisodeMakesNoRecord) {
    App app = serial_app({with_cue("ZARA", "Tea?"), with_cue("ALI", "Yes.")}, 0);
    rename(app, "ZARA", "SARA");
    EXPECT_EQ(notice_text(app), "Renamed ZARA to SARA in 1 places");
    // With no stored episode changed, the editor's own undo is enough: no images are kept and the
    // tag stays 0.
    EXPECT_TRUE(app.document.undo_tag_images.empty());
    EXPECT_EQ(app.editor.undo_tag(), 0u);

    rename(app, "NOBODY", "SOMEONE");
    EXPECT_EQ(notice_text(app), "Renamed ZARA to SARA in 1 places") << "no notice for nothing";
}

TEST(CrossEpisode, AfterASwitchTheChangeCanNoLongerBeUndone) {
    App app = serial_app({with_cue("ZARA", "Tea?"), with_cue("ALI", "Yes.")}, 0);
    rename(app, "ALI", "OMAR");
    app.update(Message::GoToEpisode{1});
    // Coming back to episode 0 does not bring the record back, so the undo below leaves OMAR in
    // the stored episode.
    app.update(Message::GoToEpisode{0});
    EXPECT_TRUE(app.document.undo_tag_images.empty());
    app.update(Message::Undo{});
    EXPECT_EQ(stored_dialogue(app, 0), "OMAR");
}

TEST(CrossEpisode, AnEpisodeCutSinceTheChangeIsSkippedOnUndo) {
    App app = serial_app({with_cue("ZARA", "Tea?"), with_cue("ALI", "Yes."),
                          with_cue("ALI", "No."), with_cue("ZARA", "Go.")},
                         3);
    rename(app, "ALI", "OMAR");
    // Cutting would open another episode and drop the record; take the stored episode out the
    // way a cut does without opening anything, to see that undo passes over it.
    app.document.serial->before.erase(app.document.serial->before.begin() + 1);
    // Episodes 0 and 2 are left before the open one. Episode 2 now stands at index 1, and its cue
    // must return to ALI although its neighbour is gone.
    app.update(Message::Undo{});
    ASSERT_EQ(app.document.serial->before.size(), 2u);
    auto script = store::episode_script_from_image(*app.document.serial->before[1].image);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->blocks[1].text, "ALI");
}

TEST(CrossEpisode, TagsOfTwoChangesDifferAndUndoRestoresOnlyTheSecond) {
    App app = serial_app({with_cue("ZARA", "Tea?"), with_cue("ALI", "Yes."),
                          with_cue("BINA", "No.")},
                         0);
    rename(app, "ALI", "OMAR");
    const auto first = app.editor.undo_tag();
    rename(app, "BINA", "NINA");
    // Each change across episodes takes the next tag, which keeps their records apart.
    EXPECT_EQ(app.editor.undo_tag(), first + 1);
    app.update(Message::Undo{});
    EXPECT_EQ(stored_dialogue(app, 0), "OMAR");
    EXPECT_EQ(stored_dialogue(app, 1), "BINA");
}

TEST(CrossEpisode, UndoKeepsTodaysWrittenWords) {
    App app = serial_app({with_cue("ZARA", "Tea?"), with_cue("ALI BABA", "Yes.")}, 0);
    const auto total = static_cast<std::uint32_t>(serial_word_total(app));
    core::Script script = app.editor.script();
    // The log says ten words were written today. ALI BABA to OMAR makes two words one, so the
    // total falls by one. Both ends must move with it, to total - 11 and total - 1, or the rename
    // would count as a word lost today.
    script.writing = {core::WritingDay{today_text(), {}, total - 10, total}};
    app.editor = editor::Editor(script);
    rename(app, "ALI BABA", "OMAR");
    const auto& day = app.editor.script().writing.at(0);
    EXPECT_EQ(day.finish - day.start, 10u);
    EXPECT_EQ(day.finish, total - 1);
    app.update(Message::Undo{});
    EXPECT_EQ(app.editor.script().writing.at(0).start, total - 10);
    EXPECT_EQ(app.editor.script().writing.at(0).finish, total);
}

} // namespace
} // namespace darv::app::serial
