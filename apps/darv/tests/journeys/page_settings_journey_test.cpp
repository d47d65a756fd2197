// A writer changes every page setting of a Fountain script from the command bar and types on;
// the program dies after the autosave, and the restored work comes back with its settings.

#include "journeys/support/journey.h"

#include "app/notices.h"

#include <gtest/gtest.h>

namespace darv::app::journeys {
namespace {

TEST(PageSettingsJourney, SettingsChangedBeforeACrashAreRestored) {
    Journey j;
    const auto path = j.documents() / "rain.fountain";
    write_file(path, "INT. HOUSE - DAY\n\nRain on the roof.\n");
    j.restart({path.string()});
    ASSERT_EQ(j.app().document.document_path, path) << j.where();
    const core::ScriptSettings before = j.script().settings;
    ASSERT_EQ(before.paper, core::Paper::UsLetter);
    ASSERT_FALSE(before.scene_numbers);
    ASSERT_EQ(before.numerals, core::Numerals::Western);
    ASSERT_FALSE(before.mark_revisions);
    ASSERT_NE(before.language, core::Language::Bilingual);

    const auto command = [&](std::string_view words) {
        j.press("Ctrl+K");
        j.type(words);
        j.press("Enter");
    };
    command("Paper: A4");
    EXPECT_EQ(j.script().settings.paper, core::Paper::A4) << j.where();
    command("Show scene numbers");
    EXPECT_TRUE(j.script().settings.scene_numbers) << j.where();
    command("Use Urdu numerals");
    EXPECT_EQ(j.script().settings.numerals, core::Numerals::Urdu) << j.where();
    command("Mark changes");
    EXPECT_TRUE(j.script().settings.mark_revisions) << j.where();
    command("Script language: Both");
    EXPECT_EQ(j.script().settings.language, core::Language::Bilingual) << j.where();
    const core::ScriptSettings changed = j.script().settings;

    j.press("Ctrl+End");
    j.type(" Thunder.");
    j.wait_seconds(3); // one autosave period and a little more
    // The Fountain file is the writer's own and untouched: the work is in the recovery file.
    EXPECT_EQ(read_file(path), "INT. HOUSE - DAY\n\nRain on the roof.\n");

    j.restart();
    ASSERT_TRUE(j.app().notice && j.app().notice->action) << j.where();
    ASSERT_TRUE(std::holds_alternative<NoticeAction::RestoreRecovery>(j.app().notice->action->value))
        << j.where() << ": " << j.notice().value_or("");
    j.click_text("Restore");
    EXPECT_TRUE(has_block(j.script(), "Rain on the roof. Thunder.")) << j.where() << "\n" << j.blocks();
    const core::ScriptSettings restored = j.script().settings;
    EXPECT_EQ(restored.paper, changed.paper);
    EXPECT_EQ(restored.scene_numbers, changed.scene_numbers);
    EXPECT_EQ(restored.numerals, changed.numerals);
    EXPECT_EQ(restored.mark_revisions, changed.mark_revisions);
    EXPECT_EQ(restored.revision, changed.revision);
    EXPECT_EQ(restored.language, changed.language);
    j.snapshot("page-settings-restored");
}

} // namespace
} // namespace darv::app::journeys
