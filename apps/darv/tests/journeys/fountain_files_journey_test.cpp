// A writer brings drafts from other programs as Fountain files: everything in them that a Darv
// script has a place for comes in with the script and goes out again on Save.

#include "journeys/support/journey.h"

#include <gtest/gtest.h>

namespace darv::app::journeys {
namespace {

namespace fs = std::filesystem;

// A draft with a note after an action, a scene's synopsis and a heading in bold: the notes and
// the synopsis become the notes of their blocks, the heading stays a heading, and saving over
// the file asks nothing and keeps them all.
TEST(FountainFilesJourney, NotesAndSynopsesComeInWithTheScriptAndGoOutOnSave) {
    Journey j;
    const fs::path path = j.documents() / "roof.fountain";
    write_file(path, ".**THE ROOF**\n\n= They meet at last.\n\nRain on the tin.\n\n"
                     "[[check the rain rig]]\n");
    j.restart({path.string()});
    ASSERT_EQ(j.app().document.document_path, path) << j.where() << ": " << j.notice().value_or("");
    const std::vector<core::Block>& blocks = j.script().blocks;
    ASSERT_EQ(blocks.size(), 2u) << j.blocks();
    EXPECT_EQ(blocks[0].kind, core::BlockKind::SceneHeading) << j.blocks();
    EXPECT_EQ(blocks[0].text, "THE ROOF");
    EXPECT_EQ(blocks[0].note, "They meet at last.");
    EXPECT_EQ(blocks[1].note, "check the rain rig");

    j.press("Ctrl+End");
    j.type(" Thunder.");
    j.press("Ctrl+S");
    EXPECT_TRUE(j.dialogs().message_requests.empty()) << j.where();
    EXPECT_FALSE(j.app().editor.has_unsaved_changes())
        << j.where() << ": " << j.notice().value_or("");
    const std::string saved = read_file(path);
    EXPECT_NE(saved.find("They meet at last."), std::string::npos) << saved;
    EXPECT_NE(saved.find("[[check the rain rig]]"), std::string::npos) << saved;

    j.restart({path.string()});
    EXPECT_EQ(j.script().blocks[0].kind, core::BlockKind::SceneHeading) << j.blocks();
    EXPECT_EQ(j.script().blocks[1].note, "check the rain rig") << j.blocks();
}

// Sections and boneyard text have no place in a script. Once the work lives in a .darv, an
// export back into Fountain or Final Draft is where the writer would miss them, so it names
// them, whenever it comes: after the program was closed and the .darv opened again, and after
// autosave wrote the typing into it.
TEST(FountainFilesJourney, ExportsFromTheDarvNameWhatTheFirstFileHeld) {
    Journey j;
    const fs::path outline = j.documents() / "outline.fountain";
    write_file(outline, "# Act One\n\nINT. ROOF - NIGHT\n\nRain on the tin.\n\n"
                        "/* the older ending */\n");
    j.restart({outline.string()});
    ASSERT_EQ(j.app().document.document_path, outline) << j.where();
    const fs::path film = j.documents() / "outline.darv";
    j.dialogs().path_answers.push_back(std::optional<fs::path>(film));
    j.press("Ctrl+Shift+S");
    ASSERT_EQ(j.app().document.document_path, film) << j.where() << ": " << j.notice().value_or("");

    j.restart({film.string()});
    ASSERT_EQ(j.app().document.document_path, film) << j.where() << ": " << j.notice().value_or("");
    j.press("Ctrl+End");
    j.type(" Thunder.");
    j.wait_seconds(3);
    EXPECT_FALSE(j.app().editor.has_unsaved_changes()) << j.where();
    j.restart({film.string()});
    ASSERT_TRUE(has_block(j.script(), "Rain on the tin. Thunder.")) << j.where() << j.blocks();

    struct Export {
        documents::ExportFormat format;
        const char* name;
        std::string_view notice;
    };
    const Export exports[] = {
        {documents::ExportFormat::Fountain, "again.fountain",
         "Exported again.fountain, without what Darv could not keep from the file this script "
         "came from: sections, boneyard text."},
        {documents::ExportFormat::FinalDraft, "again.fdx",
         "Exported again.fdx, without what Darv could not keep from the file this script came "
         "from: sections, boneyard text."},
        // Word is no format the first file's program reads back: nothing to name.
        {documents::ExportFormat::Word, "again.docx", "Exported again.docx"},
    };
    for (const Export& e : exports) {
        SCOPED_TRACE(e.name);
        j.press("Ctrl+E");
        ASSERT_TRUE(j.app().overlays.export_panel_open) << j.where();
        j.click("export-format-" + std::to_string(int(e.format)));
        j.dialogs().path_answers.push_back(std::optional<fs::path>(j.documents() / e.name));
        j.click("export-run");
        EXPECT_TRUE(fs::exists(j.documents() / e.name)) << j.where();
        EXPECT_EQ(j.notice().value_or(""), e.notice) << j.where();
        if (j.app().overlays.export_panel_open)
            j.press("Escape");
    }
}

// An old Windows file with one byte that Windows-1252 leaves undefined keeps every accent.
TEST(FountainFilesJourney, AnOldWindowsFileKeepsItsAccents) {
    Journey j;
    const fs::path path = j.documents() / "cafe.fountain";
    write_file(path, "INT. CAF\xC9 - DAY\n\nJos\xE9 waits.\x81\n");
    j.restart({path.string()});
    ASSERT_EQ(j.app().document.document_path, path) << j.where() << ": " << j.notice().value_or("");
    EXPECT_TRUE(has_block(j.script(), "INT. CAFÉ - DAY")) << j.blocks();
    EXPECT_TRUE(has_block(j.script(), "José waits.\xEF\xBF\xBD")) << j.blocks();
}

} // namespace
} // namespace darv::app::journeys
