// A writer opens a long script that takes a while to read and lay out. The window goes on drawing
// and says what it is doing; the writer changes their mind and cancels, and the script they had
// stays. Opened again and left to finish, the long script arrives whole.

#include "documents/open_progress.h"
#include "journeys/support/journey.h"

#include <gtest/gtest.h>

#include <string>

namespace darv::app::journeys {
namespace {

std::string long_script(int scenes) {
    std::string text;
    for (int i = 0; i < scenes; ++i)
        text += "INT. ROOM " + std::to_string(i) + " - DAY\n\nShe waits by the window.\n\n";
    return text;
}

TEST(OpeningJourney, ALongFileOpensWhileTheWindowGoesOnAndCanBeCancelled) {
    Journey j;
    const auto path = j.documents() / "long.fountain";
    write_file(path, long_script(1500));
    const std::string before = j.blocks();
    ASSERT_FALSE(before.empty());

    j.hold_long_jobs();
    j.dialogs().path_answers.emplace_back(std::optional<std::filesystem::path>(path));
    j.press("Ctrl+O");
    j.answer_dialogs();
    ASSERT_EQ(j.jobs_running(), 1u) << j.where() << ": the open should be under way";
    EXPECT_EQ(j.blocks(), before) << j.where() << ": replaced before the file was ready";

    // Under half a second nothing is said; after it the window says what it is doing, which
    // takes frames drawn while the file is being read.
    j.wait_seconds(0.3);
    EXPECT_FALSE(j.shows("Opening long.fountain")) << j.where() << "\n" << j.screen_texts();
    j.wait_seconds(0.5);
    EXPECT_TRUE(j.shows("Opening long.fountain… reading the file"))
        << j.where() << "\n" << j.screen_texts();
    // Keys meant for the old script while the new one is on its way change nothing.
    j.type("x");
    EXPECT_EQ(j.blocks(), before) << j.where();

    j.click_text("Cancel");
    EXPECT_TRUE(j.shows("Opening cancelled")) << j.where() << "\n" << j.screen_texts();
    j.let_jobs_finish();
    EXPECT_EQ(j.blocks(), before) << j.where() << ": the cancelled open replaced the script";
    EXPECT_FALSE(j.app().document.document_path) << j.where();

    // Escape gives up an open as the button does.
    j.hold_long_jobs();
    j.dialogs().path_answers.emplace_back(std::optional<std::filesystem::path>(path));
    j.press("Ctrl+O");
    j.answer_dialogs();
    j.press("Escape");
    j.let_jobs_finish();
    EXPECT_EQ(j.blocks(), before) << j.where();

    // Left to finish, the file opens whole, and typing goes into it.
    j.dialogs().path_answers.emplace_back(std::optional<std::filesystem::path>(path));
    j.press("Ctrl+O");
    EXPECT_EQ(j.app().document.document_path, path) << j.where() << ": " << j.notice().value_or("");
    EXPECT_EQ(j.script().blocks.size(), 3000u) << j.where();
    EXPECT_FALSE(j.shows("Opening long.fountain")) << j.where();
    j.press("Ctrl+End");
    j.type(" Then she leaves.");
    EXPECT_TRUE(has_block(j.script(), "She waits by the window. Then she leaves.")) << j.where();
}

// While a long file opens, the notice says how far it has come, in the interface's language and
// digits, and reads whole in either appearance.
struct ProgressCase {
    const char* language;
    ui::Appearance appearance;
    const char* reading;
    const char* laying_out;
};

class OpeningProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(OpeningProgress, TheNoticeSaysHowFarTheOpenHasCome) {
    const ProgressCase& c = GetParam();
    JourneyOptions options;
    options.language = c.language;
    options.appearance = c.appearance;
    Journey j(options);
    const auto path = j.documents() / "long.fountain";
    write_file(path, long_script(1500));

    j.hold_long_jobs();
    j.dialogs().path_answers.emplace_back(std::optional<std::filesystem::path>(path));
    j.press("Ctrl+O");
    j.answer_dialogs();
    ASSERT_TRUE(j.app().document.opening) << j.where();
    documents::OpenProgress& progress = *j.app().document.opening->progress;

    // Three tenths of the bytes read: reading is the first tenth of the whole.
    progress.set_read(3, 10);
    j.wait_seconds(0.8);
    EXPECT_TRUE(j.shows(c.reading)) << j.where() << "\n" << j.screen_texts();
    j.snapshot(std::string("opening-reading-") + c.language);

    progress.set_read(4, 4);
    progress.set_blocks(3000);
    progress.set_phase(documents::OpenPhase::LayingOut);
    progress.pagination().done = 3000;
    j.wait_seconds(0.2);
    EXPECT_TRUE(j.shows(c.laying_out)) << j.where() << "\n" << j.screen_texts();
    j.snapshot(std::string("opening-laying-out-") + c.language);

    j.press("Escape");
    j.let_jobs_finish();
    EXPECT_FALSE(j.app().document.document_path) << j.where();
}

INSTANTIATE_TEST_SUITE_P(
    BothLanguages, OpeningProgress,
    ::testing::Values(
        ProgressCase{"en", ui::Appearance::Light, "Opening long.fountain… reading the file (3%)",
                     "Opening long.fountain… laying out the pages (65%)"},
        ProgressCase{"ur", ui::Appearance::Dark,
                     "long.fountain کھولی جا رہی ہے… فائل پڑھی جا رہی ہے (۳٪)",
                     "long.fountain کھولی جا رہی ہے… صفحے ترتیب دیے جا رہے ہیں (۶۵٪)"}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) {
        return std::string(info.param.language);
    });

} // namespace
} // namespace darv::app::journeys
