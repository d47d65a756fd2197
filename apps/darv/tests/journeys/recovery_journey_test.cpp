// A writer types into a script that has no file yet, the program dies, and the next start offers
// the work back; a recovery file that is no document is put aside, never offered. The autosave
// writes on threads of its own here, as in the window, while the writer goes on typing.

#include "journeys/support/journey.h"

#include "app/notices.h"
#include "documents/recovery.h"

#include <darv/formats/fountain.h>
#include <darv/store/document_database.h>

#include <gtest/gtest.h>

namespace darv::app::journeys {
namespace {

std::vector<std::filesystem::path> darv_files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".darv")
            out.push_back(entry.path());
    return out;
}

void start_new_script(Journey& j) {
    j.press("Ctrl+N");
    j.press("Enter");
    j.press("Ctrl+A");
    j.press("Backspace");
    j.press("Ctrl+1");
}

// In the Urdu interface the offer's button is clicked by its Urdu words, as the writer reads it.
TEST(RecoveryJourney, TypingKeptThroughACrashAndRestored) {
    struct Case {
        std::string_view language, restore;
    };
    for (const Case& c : {Case{"en", "Restore"}, Case{"ur", "بحال کریں"}}) {
        SCOPED_TRACE(std::string(c.language));
        JourneyOptions options = with_jobs_on_threads();
        options.language = std::string(c.language);
        Journey j(options);
        start_new_script(j);
        j.type("INT. ATTIC - DAY\n");
        j.type("Dust turns in the light.");
        j.wait_seconds(3); // one autosave period and a little more
        j.settle();

        const auto folder = documents::recovery_dir(j.home() / "data");
        ASSERT_TRUE(folder);
        ASSERT_EQ(darv_files_in(*folder).size(), 1u) << j.where();

        j.restart();
        ASSERT_TRUE(j.app().notice) << j.where();
        ASSERT_TRUE(j.app().notice->action) << j.where();
        ASSERT_TRUE(
            std::holds_alternative<NoticeAction::RestoreRecovery>(j.app().notice->action->value))
            << j.where();
        EXPECT_FALSE(has_block(j.script(), "Dust turns in the light."));
        j.snapshot("recovery-offer-" + std::string(c.language));

        j.click_text(c.restore);
        EXPECT_TRUE(has_block(j.script(), "INT. ATTIC - DAY")) << j.where() << "\n" << j.blocks();
        EXPECT_TRUE(has_block(j.script(), "Dust turns in the light.")) << j.blocks();
        // Restored work is unsaved work: it is kept by autosave again and not taken for saved.
        EXPECT_NE(j.app().editor.change_count(), j.app().editor.saved_change_count());
    }
}

// Work on a Fountain file with sections, typed but not saved when the program dies: restored, the
// first Ctrl+S over that file asks about what it would lose, as it did before the crash.
TEST(RecoveryJourney, ARestoredCopyOfAFileWithLossesAsksBeforeSavingOverIt) {
    Journey j(with_jobs_on_threads());
    const std::filesystem::path outline = j.documents() / "outline.fountain";
    const std::string_view bytes = "# Act One\n\nINT. ROOF - NIGHT\n\nRain on the tin.\n";
    write_file(outline, bytes);
    j.restart({outline.string()});
    ASSERT_EQ(j.app().document.document_path, outline) << j.where();
    j.press("Ctrl+End");
    j.type(" Thunder.");
    j.wait_seconds(3);
    j.settle();

    j.restart();
    ASSERT_TRUE(j.app().notice && j.app().notice->action) << j.where();
    j.click_text("Restore");
    ASSERT_TRUE(has_block(j.script(), "Rain on the tin. Thunder.")) << j.where() << j.blocks();
    ASSERT_EQ(j.app().document.document_path, outline) << j.where();

    j.dialogs().button_answers.push_back(std::size_t{2}); // Cancel
    j.press("Ctrl+S");
    j.settle(); // the question is asked, and answered, on a job
    ASSERT_EQ(j.dialogs().message_requests.size(), 1u) << j.where();
    EXPECT_EQ(j.dialogs().message_requests[0].title,
              "Saving over “outline.fountain” would lose part of it");
    EXPECT_NE(j.dialogs().message_requests[0].message.find("sections"), std::string::npos)
        << j.dialogs().message_requests[0].message;
    EXPECT_EQ(read_file(outline), bytes);
    EXPECT_TRUE(j.app().editor.has_unsaved_changes());
}

TEST(RecoveryJourney, ARecoveryFileThatIsNoDocumentIsPutAsideNotOffered) {
    Journey j;
    const auto folder = documents::recovery_dir(j.home() / "data");
    ASSERT_TRUE(folder);
    const auto broken = *folder / "session-1700000000-77.darv";
    write_file(broken, "this was never a database");
    j.restart();
    EXPECT_FALSE(j.app().notice && j.app().notice->action &&
                 std::holds_alternative<NoticeAction::RestoreRecovery>(j.app().notice->action->value))
        << j.where() << ": " << j.notice().value_or("");
    EXPECT_FALSE(std::filesystem::exists(broken));
    EXPECT_TRUE(std::filesystem::exists(*folder / "failed" / broken.filename()));
}

// The autosave's write is still going when the writer types on: what was typed during the write
// is not taken for written, and the next tick keeps it, in the recovery file of a script not yet
// saved and in a saved document's own file.
TEST(RecoveryJourney, TypingWhileTheAutosaveWritesIsKeptByTheNextOne) {
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "a saved document" : "a script not yet saved");
        Journey j(with_jobs_on_threads());
        const auto path = j.documents() / "attic.darv";
        if (saved) {
            ASSERT_TRUE(store::save_document(path, formats::read_fountain("INT. ATTIC - DAY\n\nDust.\n")));
            j.restart({path.string()});
            ASSERT_EQ(j.app().document.document_path, path) << j.where();
            j.press("Ctrl+End");
            j.type(" It turns in the light.");
        } else {
            start_new_script(j);
            j.type("INT. ATTIC - DAY\nDust. It turns in the light.");
        }
        // The last key comes while a write is in flight, so that the write's end is the last
        // the program hears of the typing; when the write ended too soon to be caught, another
        // word starts the next one.
        j.type(" A door bangs below");
        bool overlapped = false;
        for (int tries = 0; tries < 5 && !overlapped; ++tries) {
            overlapped = j.type_while_autosave_writes(".");
            if (!overlapped)
                j.type(" Still");
        }
        ASSERT_TRUE(overlapped) << j.where() << ": no autosave was ever seen writing";
        const std::vector<core::Block> typed = j.script().blocks;
        j.wait_seconds(3);
        j.settle();
        if (saved) {
            EXPECT_FALSE(j.app().editor.has_unsaved_changes()) << j.where();
            auto written = store::load_document(path);
            ASSERT_TRUE(written) << written.error().message();
            EXPECT_EQ(written->script.blocks.size(), typed.size());
            EXPECT_TRUE(has_block(written->script, typed.back().text)) << typed.back().text;
        }

        j.restart();
        if (!saved) {
            ASSERT_TRUE(j.app().notice && j.app().notice->action) << j.where();
            j.click_text("Restore");
        }
        ASSERT_EQ(j.script().blocks.size(), typed.size()) << j.where() << "\n" << j.blocks();
        EXPECT_EQ(j.script().blocks.back().text, typed.back().text) << j.where();
        EXPECT_NE(typed.back().text.find("A door bangs below"), std::string::npos);
        EXPECT_TRUE(typed.back().text.ends_with(".")) << typed.back().text;
    }
}

} // namespace
} // namespace darv::app::journeys
