#include "flow_fixture.h"

#include "documents/document_actions.h"
#include "documents/document_claim.h"
#include "kit/ui_text.h"

#include <darv/formats/fountain.h>
#include <darv/store/document.h>
#include <darv/store/snapshots.h>

#include <gtest/gtest.h>

namespace darv::app::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t another_name = 0;
constexpr std::size_t overwrite_button = 1;

std::string_view english(std::size_t slot) {
    return ui_text(UiLanguage::English).get(slot);
}

// Another program's spelling with what Darv cannot read: a section and a boneyard.
constexpr std::string_view outlined_fountain =
    "# ACT ONE\n\nINT. ROOM - DAY\n\nShe waits.\t\n\n/* an older opening */\n\n"
    "EXT. STREET - NIGHT\n\nRain.\n";

struct OwnFile : DocumentFlow {
    void open(const fs::path& path) {
        drive(Message::OpenPath{path});
        ASSERT_EQ(app.document.document_path, path) << (app.notice ? app.notice->text : "");
    }
    // One background write, its result handled; the task that result returns.
    Task autosave() {
        auto jobs = run_jobs(app.update(Message::AutosaveTick{}));
        if (jobs.empty())
            return Task::none();
        return app.update(std::move(jobs.front()));
    }
    std::string first_text(const fs::path& path) {
        auto loaded = store::load_document(path);
        return loaded ? loaded->script.blocks.front().text : "unreadable: " + loaded.error().message();
    }
};

TEST_F(OwnFile, SaveWithNothingChangedWritesNothingAndSaysSaved) {
    write_file(file("outline.fountain"), outlined_fountain);
    open(file("outline.fountain"));
    const auto before = platform::file_stamp(file("outline.fountain"));

    drive(Message::Save{});
    EXPECT_TRUE(dialogs.message_requests.empty()) << "nothing is lost, so nothing is asked";
    EXPECT_EQ(read_file(file("outline.fountain")), outlined_fountain);
    EXPECT_EQ(platform::file_stamp(file("outline.fountain")), before);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Saved outline.fountain");

    // Changed since by another program: then Save does ask, since writing would undo that.
    write_file(file("outline.fountain"), std::string(outlined_fountain) + "\nThunder.\n");
    drive(Message::Save{});
    EXPECT_EQ(dialogs.message_requests.size(), 1u);
    EXPECT_EQ(read_file(file("outline.fountain")), std::string(outlined_fountain) + "\nThunder.\n");
}

TEST_F(OwnFile, AnEditedFountainFileKeepsTheLinesOfBlocksLeftAlone) {
    write_file(file("outline.fountain"), outlined_fountain);
    open(file("outline.fountain"));
    app.editor.set_caret(app.editor.script().blocks.size() - 1, 5, editor::SelectMode::Move);
    type(" Hail.");
    answer_button(overwrite_button); // the section and the boneyard are named first
    drive(Message::Save{});
    EXPECT_EQ(read_file(file("outline.fountain")),
              "# ACT ONE\n\nINT. ROOM - DAY\n\nShe waits.\t\n\n/* an older opening */\n\n"
              "EXT. STREET - NIGHT\n\nRain. Hail.\n");
    EXPECT_FALSE(app.editor.has_unsaved_changes());
}

// Exporting over the document's own file deletes what a save over it would: it asks the same.
TEST_F(OwnFile, ExportOverTheOwnFileAsksLikeSave) {
    write_file(file("outline.fountain"), outlined_fountain);
    open(file("outline.fountain"));
    type("x");

    drive(Message::ExportPathChosen{documents::FileKind::Fountain, file("outline.fountain")});
    ASSERT_EQ(dialogs.message_requests.size(), 1u);
    const auto& asked = dialogs.message_requests[0];
    EXPECT_EQ(asked.title, "Saving over “outline.fountain” would lose part of it");
    EXPECT_EQ(asked.message, "Darv can’t write these back into this file: sections, boneyard "
                             "text. Export under another name to keep the file as it is, or "
                             "overwrite it without them.");
    EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Another Name…", "Overwrite", "Cancel"}));
    EXPECT_EQ(asked.dismiss_index, 2u);
    EXPECT_EQ(read_file(file("outline.fountain")), outlined_fountain)
        << "cancelled: the file stays";

    // Another name: the export dialog again, and the file stays.
    answer_button(another_name);
    answer_path(file("copy.fountain"));
    drive(Message::ExportPathChosen{documents::FileKind::Fountain, file("outline.fountain")});
    EXPECT_EQ(read_file(file("outline.fountain")), outlined_fountain);
    EXPECT_TRUE(fs::exists(file("copy.fountain")));

    // Overwrite: the export is written, and is the file now, so a save asks nothing more.
    answer_button(overwrite_button);
    drive(Message::ExportPathChosen{documents::FileKind::Fountain, file("outline.fountain")});
    EXPECT_EQ(dialogs.message_requests.size(), 3u);
    EXPECT_NE(read_file(file("outline.fountain")).find("x"), std::string::npos);

    // A change another program made since is asked about before an export too.
    write_file(file("outline.fountain"), "INT. ROOM - DAY\n\nShe waits.\n");
    drive(Message::ExportPathChosen{documents::FileKind::Fountain, file("outline.fountain")});
    ASSERT_EQ(dialogs.message_requests.size(), 4u);
    EXPECT_EQ(dialogs.message_requests.back().title,
              "“outline.fountain” was changed by another program");
    EXPECT_EQ(read_file(file("outline.fountain")), "INT. ROOM - DAY\n\nShe waits.\n");
}

// Sections never reach the script; once the work lives in a .darv, the export that writes
// Fountain again is where the writer would notice them gone, so it says so.
TEST_F(OwnFile, AnExportBackIntoFountainNamesWhatTheOriginalFileHad) {
    write_file(file("outline.fountain"), outlined_fountain);
    open(file("outline.fountain"));
    answer_path(file("outline.darv"));
    drive(Message::SaveAs{});
    ASSERT_EQ(app.document.document_path, file("outline.darv"));

    drive(Message::ExportPathChosen{documents::FileKind::Fountain, file("again.fountain")});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Exported again.fountain, without what Darv could not keep from "
                                "the file this script came from: sections, boneyard text.");
    // A Word file is no file that program reads back: its notice is the plain one.
    drive(Message::ExportPathChosen{documents::FileKind::Word, file("again.docx")});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Exported again.docx");
}

// The .darv keeps what the first file held, and so does everything that writes the work again:
// autosave, a restored version, and the recovery copy of work not yet saved.
TEST_F(OwnFile, WhatTheOriginalFileHadStaysWithTheWorkWhereverItIsWritten) {
    const std::vector<std::string> lost = {"sections", "boneyard"};
    const auto stored = [](const fs::path& path) {
        auto loaded = store::load_document(path);
        return loaded ? loaded->origin_losses : std::vector<std::string>{"unreadable"};
    };
    write_file(file("outline.fountain"), outlined_fountain);
    open(file("outline.fountain"));
    type("Storm. ");
    autosave();
    ASSERT_TRUE(app.document.recovery_file);
    EXPECT_EQ(stored(*app.document.recovery_file), lost);

    answer_path(file("outline.darv"));
    drive(Message::SaveAs{});
    ASSERT_EQ(app.document.document_path, file("outline.darv"));
    EXPECT_EQ(stored(file("outline.darv")), lost);

    drive(Message::SaveVersion{});
    type("Hail. ");
    autosave();
    EXPECT_EQ(first_text(file("outline.darv")), "Storm. Hail. INT. ROOM - DAY");
    EXPECT_EQ(stored(file("outline.darv")), lost);
    auto versions = store::list_snapshots(file("outline.darv"), 0);
    ASSERT_TRUE(versions && !versions->empty());
    drive(Message::RestoreVersion{versions::VersionId(versions->front().id)});
    autosave();
    EXPECT_EQ(first_text(file("outline.darv")), "Storm. INT. ROOM - DAY");
    EXPECT_EQ(stored(file("outline.darv")), lost);
}

TEST_F(OwnFile, ExportIntoAFileAnotherCopyHasOpenIsRefused) {
    const fs::path other = file("other.fountain");
    write_file(other, "INT. ROOM - DAY\n");
    auto other_copy = documents::lock_document(app.document.recovery_file->parent_path(), other);
    ASSERT_TRUE(other_copy);
    drive(Message::ExportPathChosen{documents::FileKind::Fountain, other});
    EXPECT_EQ(read_file(other), "INT. ROOM - DAY\n");
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, english(573));
}

TEST_F(OwnFile, ADarvChangedByAnotherProgramIsNotWrittenOverByAutosave) {
    const fs::path film = file("film.darv");
    ASSERT_TRUE(store::save_document(film, formats::read_fountain("INT. ROOM - DAY\n\nRain.\n")));
    open(film);

    // A version added by this program changes the file but not the document: still written.
    ASSERT_TRUE(store::add_named_snapshot(film, app.editor.script(), "a", 0));
    type("Storm. ");
    autosave();
    EXPECT_EQ(first_text(film), "Storm. INT. ROOM - DAY");
    EXPECT_FALSE(app.editor.has_unsaved_changes());

    // A sync client puts another machine's document there: the next write asks instead.
    ASSERT_TRUE(store::save_document(film, formats::read_fountain("EXT. HILL - DAWN\n")));
    type("Hail. ");
    const Task asked = autosave();
    EXPECT_EQ(first_text(film), "EXT. HILL - DAWN");
    EXPECT_TRUE(app.document.own_darv.changed_elsewhere);
    auto kept = store::load_document(*app.document.recovery_file);
    ASSERT_TRUE(kept) << "the typing is in the recovery file";
    EXPECT_EQ(kept->script.blocks.front().text, "Storm. Hail. INT. ROOM - DAY");
    auto answers = run_jobs(asked);
    ASSERT_EQ(dialogs.message_requests.size(), 1u);
    EXPECT_EQ(dialogs.message_requests[0].title, "“film.darv” was changed by another program");
    for (auto& m : answers)
        app.update(std::move(m)); // Cancel

    // Cancelled: further typing still goes to the recovery file, and Save asks again.
    type("Sleet. ");
    autosave();
    EXPECT_EQ(first_text(film), "EXT. HILL - DAWN");
    answer_button(overwrite_button);
    drive(Message::Save{});
    EXPECT_EQ(dialogs.message_requests.size(), 2u);
    EXPECT_EQ(first_text(film), "Storm. Hail. Sleet. INT. ROOM - DAY");
    EXPECT_FALSE(app.document.own_darv.changed_elsewhere);
    EXPECT_FALSE(fs::exists(*app.document.recovery_file));
}

TEST_F(OwnFile, ARenamedDarvIsFollowedAndAVanishedOneAsked) {
    const fs::path film = file("film.darv");
    ASSERT_TRUE(store::save_document(film, formats::read_fountain("INT. ROOM - DAY\n")));
    open(film);
    ASSERT_TRUE(store::add_named_snapshot(film, app.editor.script(), "kept", 0));

    fs::rename(film, file("film final.darv"));
    type("Storm. ");
    autosave();
    EXPECT_EQ(app.document.document_path, file("film final.darv"));
    EXPECT_FALSE(fs::exists(film)) << "no new file at the old name";
    EXPECT_EQ(first_text(file("film final.darv")), "Storm. INT. ROOM - DAY");
    auto versions = store::list_snapshots(file("film final.darv"), 0);
    ASSERT_TRUE(versions);
    EXPECT_FALSE(versions->empty()) << "the versions went with it";
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, std::string(english(974)) + "film final.darv");

    // Deleted: nothing is made at its name without asking, and the typing is kept.
    fs::remove(file("film final.darv"));
    type("Hail. ");
    const Task asked = autosave();
    EXPECT_FALSE(fs::exists(file("film final.darv")));
    run_jobs(asked);
    ASSERT_EQ(dialogs.message_requests.size(), 1u);
    EXPECT_EQ(dialogs.message_requests[0].title, "“film final.darv” is no longer where it was");
    EXPECT_EQ(dialogs.message_requests[0].buttons,
              (std::vector<std::string>{"Save As…", "Save Here Again", "Cancel"}));
    auto kept = store::load_document(*app.document.recovery_file);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->script.blocks.front().text, "Storm. Hail. INT. ROOM - DAY");
}

} // namespace
} // namespace darv::app::testing
