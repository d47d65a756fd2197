// The writing that never prints, done with the keyboard: a comment, a scene note, a character
// profile and the title page (Tab from field to field).

#include "journeys/support/journey.h"

#include <gtest/gtest.h>

namespace darv::app::journeys {
namespace {

void start_small_script(Journey& j) {
    j.press("Ctrl+N");
    j.press("Enter");
    j.press("Ctrl+A");
    j.press("Backspace");
    j.press("Ctrl+1");
    j.type("INT. GARAGE - NIGHT\n");
    j.type("A single bulb swings.\n");
    j.press("Tab");
    j.type("OMAR\n");
    j.type("Turn it off.");
}

std::size_t block_with(const core::Script& script, std::string_view text) {
    for (std::size_t i = 0; i < script.blocks.size(); ++i)
        if (script.blocks[i].text == text)
            return i;
    return script.blocks.size();
}

TEST(SidePanelsJourney, CommentNoteProfileAndTitlePageByKeyboard) {
    Journey j;
    start_small_script(j);
    const std::size_t line = block_with(j.script(), "Turn it off.");
    ASSERT_LT(line, j.script().blocks.size()) << j.blocks();

    // A comment on the line being written.
    j.press("Ctrl+Alt+M");
    ASSERT_TRUE(j.app().side.comment_composer.block) << j.where();
    j.type("Too blunt?");
    j.press("Ctrl+Enter");
    ASSERT_EQ(j.script().blocks[line].comments.size(), 1u) << j.where();
    EXPECT_EQ(j.script().blocks[line].comments[0].text, "Too blunt?");
    EXPECT_EQ(j.script().blocks[line].text, "Turn it off.") << "the comment's letters stay out of the script";
    if (j.app().side.comment_composer.block)
        j.press("Escape");

    // A scene note, from anywhere in the scene.
    j.press("Ctrl+Alt+N");
    ASSERT_TRUE(j.app().side.scene_note_target) << j.where();
    j.type("Omar is lying about the car.");
    j.press("Escape");
    EXPECT_FALSE(j.app().side.scene_note_target) << j.where();
    EXPECT_EQ(j.script().blocks[0].note, "Omar is lying about the car.") << j.where();

    // A profile for the character, from the rail.
    j.click("rail-tab-characters");
    j.hover("rail-character-0");
    j.click("rail-character-profile-0");
    ASSERT_TRUE(j.app().side.profile_target) << j.where();
    j.type("Mechanic, forty, owes money.");
    j.press("Escape");
    ASSERT_EQ(j.script().profiles.size(), 1u) << j.where();
    EXPECT_EQ(j.script().profiles[0].name, "OMAR");
    EXPECT_EQ(j.script().profiles[0].note, "Mechanic, forty, owes money.");

    // The title page: Title, Tab, Credit, Tab, Author.
    j.press("Ctrl+K");
    j.type("title page");
    j.press("Enter");
    ASSERT_TRUE(j.app().overlays.title_page_open) << j.where();
    j.type("The Garage");
    j.press("Tab");
    j.type("Written by");
    j.press("Tab");
    j.type("S. Malik");
    EXPECT_EQ(j.script().title_value("Title"), "The Garage") << j.where();
    EXPECT_EQ(j.script().title_value("Credit"), "Written by") << j.where();
    EXPECT_EQ(j.script().title_value("Author"), "S. Malik") << j.where();
    j.snapshot("title-page");
    j.press("Escape");
    EXPECT_FALSE(j.app().overlays.title_page_open);

    // None of it reached the script's text.
    EXPECT_EQ(j.script().blocks[0].text, "INT. GARAGE - NIGHT");
    EXPECT_EQ(j.script().blocks[1].text, "A single bulb swings.");
    EXPECT_EQ(j.script().blocks[2].text, "OMAR");
}

} // namespace
} // namespace darv::app::journeys
