// A writer changes every page setting of a script from the command bar and types nothing after:
// the settings alone are work to keep. In a Fountain file they reach the recovery file and come
// back after a crash; in a Darv document the autosave writes them into the document itself.

#include "journeys/support/journey.h"

#include "app/notices.h"

#include <darv/formats/fountain.h>
#include <darv/store/document_database.h>

#include <gtest/gtest.h>

namespace darv::app::journeys {
namespace {

// Every page setting changed from the command bar, each checked as it is made.
core::ScriptSettings change_every_setting(Journey& j) {
    const core::ScriptSettings before = j.script().settings;
    EXPECT_EQ(before.paper, core::Paper::UsLetter);
    EXPECT_FALSE(before.scene_numbers);
    EXPECT_EQ(before.numerals, core::Numerals::Western);
    EXPECT_FALSE(before.mark_revisions);
    EXPECT_NE(before.language, core::Language::Bilingual);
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
    return j.script().settings;
}

void expect_settings(const core::ScriptSettings& got, const core::ScriptSettings& changed) {
    EXPECT_EQ(got.paper, changed.paper);
    EXPECT_EQ(got.scene_numbers, changed.scene_numbers);
    EXPECT_EQ(got.numerals, changed.numerals);
    EXPECT_EQ(got.mark_revisions, changed.mark_revisions);
    EXPECT_EQ(got.revision, changed.revision);
    EXPECT_EQ(got.language, changed.language);
}

TEST(PageSettingsJourney, SettingsAloneChangedBeforeACrashAreRestored) {
    Journey j;
    const auto path = j.documents() / "rain.fountain";
    const std::string_view bytes = "INT. HOUSE - DAY\n\nRain on the roof.\n";
    write_file(path, bytes);
    j.restart({path.string()});
    ASSERT_EQ(j.app().document.document_path, path) << j.where();
    const core::ScriptSettings changed = change_every_setting(j);
    EXPECT_TRUE(j.app().editor.has_unsaved_changes()) << j.where();

    j.wait_seconds(3); // one autosave period and a little more, and not a key
    // The Fountain file is the writer's own and untouched: the work is in the recovery file.
    EXPECT_EQ(read_file(path), bytes);

    j.restart();
    ASSERT_TRUE(j.app().notice && j.app().notice->action) << j.where();
    ASSERT_TRUE(std::holds_alternative<NoticeAction::RestoreRecovery>(j.app().notice->action->value))
        << j.where() << ": " << j.notice().value_or("");
    j.click_text("Restore");
    EXPECT_EQ(j.blocks(), "scene_heading: INT. HOUSE - DAY\naction: Rain on the roof.\n")
        << j.where();
    expect_settings(j.script().settings, changed);
    j.snapshot("page-settings-restored");
}

TEST(PageSettingsJourney, SettingsAloneReachTheDarvDocumentAtTheNextAutosave) {
    Journey j;
    const auto path = j.documents() / "rain.darv";
    ASSERT_TRUE(
        store::save_document(path, formats::read_fountain("INT. HOUSE - DAY\n\nRain on the roof.\n")));
    j.restart({path.string()});
    ASSERT_EQ(j.app().document.document_path, path) << j.where();
    const core::ScriptSettings changed = change_every_setting(j);

    j.wait_seconds(3);
    EXPECT_FALSE(j.app().editor.has_unsaved_changes()) << j.where();
    auto written = store::load_document(path);
    ASSERT_TRUE(written) << written.error().message();
    expect_settings(written->script.settings, changed);
    // And the next run opens them.
    j.restart();
    ASSERT_EQ(j.app().document.document_path, path) << j.where();
    expect_settings(j.script().settings, changed);
}

} // namespace
} // namespace darv::app::journeys
