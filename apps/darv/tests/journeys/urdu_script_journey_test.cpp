// A writer without an Urdu keyboard of the system starts an Urdu script and types it with the
// built-in phonetic keyboard, an English word and digits inside an Urdu line, then exports it to
// PDF and Word.

#include "journeys/support/journey.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace darv::app::journeys {
namespace {

using core::BlockKind;

// The text layer of a PDF as poppler's pdftotext reads it, or none where the tool is missing.
std::optional<std::string> pdf_text(const std::filesystem::path& pdf) {
    const auto out = pdf.parent_path() / "extracted.txt";
    const std::string command = "pdftotext -q '" + pdf.string() + "' '" + out.string() + "'";
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        return std::nullopt;
    if (std::system(command.c_str()) != 0)
        return std::string();
    return read_file(out);
}

TEST(UrduScriptJourney, PhoneticKeyboardWithEnglishAndDigitsExportedToPdfAndWord) {
    Journey j;
    j.press("Ctrl+N");
    ASSERT_TRUE(j.app().overlays.new_script_open) << j.where();
    j.press("Down"); // the second row of the chooser starts with the Urdu script
    j.press("Enter");
    ASSERT_EQ(j.script().settings.language, core::Language::Urdu) << j.where();
    j.press("Ctrl+A");
    j.press("Backspace");
    j.press("Ctrl+1");

    j.press("Ctrl+Shift+U"); // the phonetic keyboard on
    ASSERT_TRUE(j.app().prefs.urdu_keys) << j.where();
    j.type("barx ki rat\n"); // a heading: بارش کی رات
    EXPECT_EQ(j.script().blocks[0].text, "بارش کی رات") << j.where();
    EXPECT_EQ(j.script().blocks[0].kind, BlockKind::SceneHeading);

    // An action line with an English place and a time in digits.
    j.type("jb ");
    j.press("Ctrl+Shift+U");
    j.type("Lahore");
    j.press("Ctrl+Shift+U");
    j.type(" miN 12 bjy");
    const std::string line = j.script().blocks[1].text;
    EXPECT_EQ(line, "جب Lahore میں 12 بجے") << j.where();
    EXPECT_EQ(j.script().blocks[1].kind, BlockKind::Action);
    j.type("\n");

    // A cue and its line.
    j.press("Tab");
    j.type("zinb\n");
    j.type("kwn oy?");
    EXPECT_EQ(j.script().blocks[2].kind, BlockKind::Character) << j.blocks();
    EXPECT_EQ(j.script().blocks[2].text, "زینب");
    EXPECT_EQ(j.script().blocks[3].text, "کون ہے؟");
    j.snapshot("urdu-script");

    // The PDF: English and digits read back; the Urdu words are there as text.
    const auto pdf = j.documents() / "barish.pdf";
    j.press("Ctrl+E");
    ASSERT_TRUE(j.app().overlays.export_panel_open) << j.where();
    j.click("export-format-0");
    j.dialogs().path_answers.push_back(std::optional<std::filesystem::path>(pdf));
    j.click("export-run");
    const std::string pdf_bytes = read_file(pdf);
    ASSERT_TRUE(pdf_bytes.starts_with("%PDF")) << j.where() << ": " << j.notice().value_or("");
    if (auto text = pdf_text(pdf)) {
        // Every word typed is in the file's text, the Urdu ones as well as the English place.
        for (std::string_view word : {"بارش", "کی", "رات", "جب", "Lahore", "میں", "12", "بجے", "زینب",
                                      "کون", "ہے؟"})
            EXPECT_NE(text->find(word), std::string::npos) << word << " not in\n" << *text;
    }
    if (j.app().overlays.export_panel_open)
        j.press("Escape");

    // The Word file holds each paragraph as typed.
    const auto docx = j.documents() / "barish.docx";
    j.press("Ctrl+E");
    j.click("export-format-1");
    j.dialogs().path_answers.push_back(std::optional<std::filesystem::path>(docx));
    j.click("export-run");
    const std::string word = read_file(docx);
    ASSERT_TRUE(word.starts_with("PK")) << j.where() << ": " << j.notice().value_or("");
    for (std::string_view typed : {"بارش کی رات", "Lahore", "زینب", "کون ہے؟"})
        EXPECT_NE(word.find(typed), std::string::npos) << typed;
}

} // namespace
} // namespace darv::app::journeys
