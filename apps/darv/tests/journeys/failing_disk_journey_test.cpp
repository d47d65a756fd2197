// A writer's disk fails under the work: the document's folder can no longer be written, a Save As
// runs into a full disk, the disk fills while the autosave writes, and the desktop has no dialog
// program. Each time the writer is told, and nothing typed is lost.

#include "journeys/support/journey.h"

#include "app/notices.h"
#include "documents/recovery.h"
#include "documents/support/file_size_limit.h"

#include <darv/formats/fountain.h>
#include <darv/store/document_database.h>

#include <gtest/gtest.h>

namespace darv::app::journeys {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;

std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file())
            out.push_back(entry.path());
    return out;
}

// The folder of the open document turns into something no one can write into (a file stands
// where it was, which stops root too): Save fails with a reason, the autosave keeps the typing
// in the recovery file and says so once, and after a crash the work comes back.
TEST(FailingDiskJourney, AFolderThatCannotBeWrittenKeepsTheTypingInRecovery) {
    Journey j;
    const fs::path folder = j.documents() / "drafts";
    fs::create_directories(folder);
    const fs::path path = folder / "rain.darv";
    ASSERT_TRUE(store::save_document(path, formats::read_fountain("INT. HOUSE - DAY\n\nRain.\n")));
    j.restart({path.string()});
    ASSERT_EQ(j.app().document.document_path, path) << j.where() << ": " << j.notice().value_or("");

    // The script's own file goes with the folder, and is deleted there: nothing to follow.
    fs::rename(folder, j.documents() / "drafts-moved");
    fs::remove(j.documents() / "drafts-moved" / "rain.darv");
    write_file(folder, "a file where the folder was");
    j.press("Ctrl+End");
    j.type(" Thunder.");
    j.dialogs().button_answers.push_back(std::size_t{1}); // Save Here Again
    j.press("Ctrl+S");
    ASSERT_TRUE(j.notice()) << j.where();
    EXPECT_NE(j.notice()->find("Couldn’t save"), std::string::npos) << *j.notice();
    EXPECT_TRUE(j.app().editor.has_unsaved_changes()) << j.where();

    j.press("Escape");
    j.wait_seconds(3);
    ASSERT_TRUE(j.notice()) << j.where();
    EXPECT_NE(j.notice()->find("recovery copy"), std::string::npos) << *j.notice();
    j.snapshot("failing-disk-kept");
    j.type(" Wind.");
    j.wait_seconds(3);

    j.restart();
    ASSERT_TRUE(j.app().notice && j.app().notice->action) << j.where();
    ASSERT_TRUE(std::holds_alternative<NoticeAction::RestoreRecovery>(j.app().notice->action->value))
        << j.where() << ": " << j.notice().value_or("");
    j.click_text("Restore");
    EXPECT_TRUE(has_block(j.script(), "Rain. Thunder. Wind.")) << j.where() << "\n" << j.blocks();
    EXPECT_EQ(j.app().document.document_path, path);
}

// A Save As onto a full disk says why, leaves no file behind and keeps the work unsaved; once
// there is room again the same Save As writes the document whole.
TEST(FailingDiskJourney, ASaveAsOntoAFullDiskLeavesNothingBehind) {
    Journey j;
    j.press("Ctrl+N");
    j.press("Enter");
    j.press("Ctrl+A");
    j.press("Backspace");
    j.press("Ctrl+1");
    j.type("INT. ATTIC - DAY\n");
    for (int i = 0; i < 40; ++i)
        j.paste("Dust turns in the light, slowly, over boxes of letters nobody reads. ");
    const fs::path target = j.documents() / "attic.darv";
    {
        FileSizeLimit full(16 * 1024);
        j.dialogs().path_answers.push_back(std::optional<fs::path>(target));
        j.press("Ctrl+Shift+S");
    }
    ASSERT_TRUE(j.notice()) << j.where();
    EXPECT_NE(j.notice()->find("Couldn’t save"), std::string::npos) << *j.notice();
    EXPECT_TRUE(j.app().editor.has_unsaved_changes());
    for (const fs::path& left : files_in(j.documents()))
        ADD_FAILURE() << "left behind: " << left;

    // Keys still reach the page after the failed dialog round.
    j.press("Escape");
    j.type(" The end.");
    EXPECT_NE(j.blocks().find("The end."), std::string::npos) << j.where();

    j.dialogs().path_answers.push_back(std::optional<fs::path>(target));
    j.press("Ctrl+Shift+S");
    EXPECT_FALSE(j.app().editor.has_unsaved_changes()) << j.where() << ": "
                                                       << j.notice().value_or("");
    auto saved = store::load_document(target);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(saved->script.blocks.size(), j.script().blocks.size());
}

// The disk fills while the writer types (a file-size limit fails every write, as a full disk
// does), in a script not yet saved and in a saved one: the autosave cannot keep the typing and
// says so in words, the typing goes on, and once there is room again the next ticks write all of
// it without a key pressed; after a crash it is all there.
TEST(FailingDiskJourney, AFullDiskUnderTheAutosaveLosesNothingAndTheAutosaveCatchesUp) {
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "a saved script" : "a script not yet saved");
        Journey j;
        const fs::path path = j.documents() / "storm.darv";
        if (saved) {
            ASSERT_TRUE(store::save_document(path, formats::read_fountain("INT. SHED - NIGHT\n\nWind.\n")));
            j.restart({path.string()});
            ASSERT_EQ(j.app().document.document_path, path) << j.where();
            j.press("Ctrl+End");
            j.type(" Rain.");
        } else {
            j.press("Ctrl+N");
            j.press("Enter");
            j.press("Ctrl+A");
            j.press("Backspace");
            j.press("Ctrl+1");
            j.type("INT. SHED - NIGHT\nWind. Rain.");
        }
        j.wait_seconds(3);
        const std::string told = "Changes are on screen only, not on disk: a file-size limit for "
                                 "Darv is smaller than the file. Raise the limit and try again. "
                                 "Keep this window open.";
        {
            FileSizeLimit full(4 * 1024);
            j.type(" The roof gives.");
            j.wait_seconds(3);
            EXPECT_EQ(j.notice().value_or(""), told) << j.where();
            EXPECT_TRUE(j.shows(told)) << j.where() << "\n" << j.screen_texts();
            j.snapshot("failing-disk-autosave");
            // Typing goes on while nothing can be written.
            j.press("Escape");
            j.type(" Water pours in.");
            j.wait_seconds(3);
            EXPECT_TRUE(has_block(j.script(), "Wind. Rain. The roof gives. Water pours in."))
                << j.where() << "\n" << j.blocks();
            EXPECT_TRUE(j.app().editor.has_unsaved_changes()) << j.where();
        }
        // Room again: the autosave writes what it could not, with no key pressed, and the notice
        // that said the work was on screen only goes without being closed.
        j.wait_seconds(3);
        EXPECT_FALSE(j.shows(told)) << j.where() << "\n" << j.screen_texts();
        EXPECT_FALSE(j.app().notice) << j.where() << ": " << j.notice().value_or("");
        if (saved) {
            EXPECT_FALSE(j.app().editor.has_unsaved_changes()) << j.where();
            auto written = store::load_document(path);
            ASSERT_TRUE(written) << written.error().message();
            EXPECT_TRUE(has_block(written->script, "Wind. Rain. The roof gives. Water pours in."));
        }
        j.restart();
        if (!saved) {
            ASSERT_TRUE(j.app().notice && j.app().notice->action) << j.where();
            ASSERT_TRUE(
                std::holds_alternative<NoticeAction::RestoreRecovery>(j.app().notice->action->value))
                << j.where() << ": " << j.notice().value_or("");
            j.click_text("Restore");
        }
        EXPECT_TRUE(has_block(j.script(), "Wind. Rain. The roof gives. Water pours in."))
            << j.where() << "\n" << j.blocks();
    }
}

// No dialog program at all: Save As still gives the new script a name, in the documents folder,
// and the notice says where; the next key still types.
TEST(FailingDiskJourney, WithoutADialogProgramSaveAsNamesAFileAndSaysWhere) {
    Journey j;
    j.press("Ctrl+N");
    j.press("Enter");
    j.press("Ctrl+A");
    j.press("Backspace");
    j.press("Ctrl+1");
    j.type("INT. CELLAR - NIGHT\n");
    j.type("Water on the stairs.");
    j.dialogs().path_answers.push_back(
        Result<std::optional<fs::path>>(unexpected(Error{"zenity: not found"})));
    j.press("Ctrl+Shift+S");
    const auto written = files_in(j.documents());
    ASSERT_EQ(written.size(), 1u) << j.where() << ": " << j.notice().value_or("");
    EXPECT_EQ(written[0].extension(), ".darv");
    ASSERT_TRUE(j.notice()) << j.where();
    EXPECT_NE(j.notice()->find(written[0].filename().string()), std::string::npos) << *j.notice();
    EXPECT_FALSE(j.app().editor.has_unsaved_changes());
    j.type(" Still.");
    EXPECT_TRUE(has_block(j.script(), "Water on the stairs. Still.")) << j.where() << "\n"
                                                                      << j.blocks();
}

} // namespace
} // namespace darv::app::journeys
