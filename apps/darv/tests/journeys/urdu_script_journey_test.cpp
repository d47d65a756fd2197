// A writer without an Urdu keyboard of the system starts an Urdu script and types it with the
// built-in phonetic keyboard, an English word and digits inside an Urdu line, then exports it to
// PDF, Word and plain text.

#include "journeys/support/exports.h"
#include "journeys/support/journey.h"

#include <gtest/gtest.h>

namespace darv::app::journeys {
namespace {

using core::BlockKind;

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

    // The Word file's body holds each paragraph as typed, in the script's order; so does the
    // text file.
    const std::vector<std::string> typed = script_words(j.script());
    ASSERT_EQ(typed.size(), 11u) << j.blocks();
    const auto docx = j.documents() / "barish.docx";
    j.press("Ctrl+E");
    j.click("export-format-1");
    j.dialogs().path_answers.push_back(std::optional<std::filesystem::path>(docx));
    j.click("export-run");
    ASSERT_TRUE(read_file(docx).starts_with("PK")) << j.where() << ": " << j.notice().value_or("");
    const std::optional<std::string> body = word_text(docx);
    ASSERT_TRUE(body) << "no word/document.xml read from " << docx;
    EXPECT_EQ(missing_in_order(typed, words_of(*body)), "");
    for (std::string_view paragraph : {"بارش کی رات", "جب Lahore میں 12 بجے", "زینب", "کون ہے؟"})
        EXPECT_NE(body->find(paragraph), std::string::npos) << paragraph << " not in\n" << *body;
    if (j.app().overlays.export_panel_open)
        j.press("Escape");

    const auto txt = j.documents() / "barish.txt";
    j.press("Ctrl+E");
    j.click("export-format-4");
    j.dialogs().path_answers.push_back(std::optional<std::filesystem::path>(txt));
    j.click("export-run");
    const std::string text = read_file(txt);
    ASSERT_FALSE(text.empty()) << j.where() << ": " << j.notice().value_or("");
    EXPECT_EQ(missing_in_order(typed, words_of(text)), "") << text;
}

} // namespace
} // namespace darv::app::journeys
