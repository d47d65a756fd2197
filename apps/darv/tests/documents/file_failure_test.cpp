/*
 * Checks that a failed read or write becomes a sentence that names the file and, for most causes,
 * says what to do. The first tests call the text functions with error strings and paths, because
 * the cause is worked out from the action, the error's words and what is on disk at the path. The
 * later ones drive the app and check that the sentence reaches the notice while the document stays
 * unsaved. Limits on the file size are held in inner scopes, so that other writes in the same test
 * can succeed.
 */
#include "flow_fixture.h"

#include "documents/file_failure.h"
#include "support/file_size_limit.h"

#include <darv/formats/fountain.h>
#include <darv/store/document.h>
#include <darv/store/store_error.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <sys/stat.h>

namespace darv::app::testing {
namespace {

namespace fs = std::filesystem;
using documents::FileAction;
using documents::FileFailure;

// Each cause a writer can meet, as the layer below reports it, gives its own sentence naming
// the file. The path is made in the test folder where the cause is in the path itself.
TEST(FileFailureText, EachCauseNamesTheFileAndWhatToDo) {
    TempFolder folder;
    const fs::path script = folder.path() / "Pilot.fountain";
    write_file(script, "INT. ROOM - DAY\n");
    const fs::path pipe = folder.path() / "pipe.fountain";
    // The owner may read and write the pipe, so being a pipe is the one thing that stands in the
    // way.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A plain file takes the place of a folder, so blocked/a.darv has a parent that exists but
    // cannot hold it.
    write_file(folder.path() / "blocked", "a file where a folder should be");
    // These two messages come from the store itself and not from copied text, so the rows go on
    // testing what the store really reports if its wording changes.
    const std::string newer = store::StoreError::newer_format(7).message();
    const std::string foreign = store::StoreError::not_darv_script().message();
    struct Case {
        std::string_view name;
        FileAction action;
        fs::path path;
        // The words as the failing layer would give them. They are only part of the evidence,
        // since the path and the action can change the reading.
        std::string error;
        std::string text;
    };
    // The same error can lead to different sentences. "unable to open database file" means a
    // missing file when opening gone.darv, but a missing folder when saving blocked/a.darv.
    // "Invalid argument" says nothing of pipes, so that cause has to come from the path itself.
    const Case cases[] = {
        {"open: no permission", FileAction::Open, script, "Permission denied",
         "Couldn’t open “Pilot.fountain”: you don’t have permission to read it. Ask its owner "
         "for access."},
        {"open: a pipe", FileAction::Open, pipe, "Invalid argument",
         "Couldn’t open “pipe.fountain”: it is a device or a pipe, not a saved file. Open a "
         "script file."},
        {"open: a device", FileAction::Open, "/dev/zero", "Invalid argument",
         "Couldn’t open “zero”: it is a device or a pipe, not a saved file. Open a script file."},
        {"open: gone", FileAction::Open, folder.path() / "gone.darv",
         "unable to open database file",
         "Couldn’t open “gone.darv”: it is no longer there; it may have been moved, renamed or "
         "deleted."},
        {"open: another program's database", FileAction::Open, script, foreign,
         "Couldn’t open “Pilot.fountain”: it is not a Darv script but another program’s file."},
        {"open: a newer format", FileAction::Open, script, newer,
         "Couldn’t open “Pilot.fountain”: it was saved by a newer version of Darv. Update Darv "
         "to open it."},
        {"open: damaged", FileAction::Open, script, "database disk image is malformed",
         "Couldn’t open “Pilot.fountain”: it is damaged and can’t be read as a Darv script."},
        {"open: a refusal of our own is kept", FileAction::Open, script,
         "it is larger than 16 MB, more than any screenplay needs",
         "Couldn’t open “Pilot.fountain”: it is larger than 16 MB, more than any screenplay "
         "needs"},
        {"save: another program's file", FileAction::Save, folder.path() / "x.darv", foreign,
         "Couldn’t save “x.darv”: that file belongs to another program, so Darv left it "
         "untouched. Choose another name."},
        {"save: a newer format", FileAction::Save, folder.path() / "x.darv", newer,
         "Couldn’t save “x.darv”: it was made by a newer Darv, so this version left it "
         "untouched. Update Darv, or choose another name."},
        {"save: not a database", FileAction::Save, script, "file is not a database",
         "Couldn’t save “Pilot.fountain”: that file belongs to another program, so Darv left it "
         "untouched. Choose another name."},
        {"save: disk full", FileAction::Save, script, "database or disk is full",
         "Couldn’t save “Pilot.fountain”: the disk is full. Free some space, or choose another "
         "disk."},
        {"save: read-only disk", FileAction::Save, script, "Read-only file system",
         "Couldn’t save “Pilot.fountain”: the disk is read-only. Choose a folder on another "
         "disk."},
        {"save: a file-size limit", FileAction::Save, script, "File too large",
         "Couldn’t save “Pilot.fountain”: a file-size limit for Darv is smaller than the file. "
         "Raise the limit and try again."},
        {"save: the folder is a file", FileAction::Save, folder.path() / "blocked" / "a.darv",
         "unable to open database file",
         "Couldn’t save “a.darv”: the folder it goes in is no longer there. Choose another "
         "folder."},
        {"save: a folder has the name", FileAction::Save, folder.path(), "Is a directory",
         "Couldn’t save “" + folder.path().filename().string() +
             "”: a folder has that name. Choose another name."},
        {"save: a cause of no known kind", FileAction::Save, script, "the moon is full",
         "Couldn’t save “Pilot.fountain”: the moon is full. Check that the folder is writable "
         "and try again."},
        {"export: no permission", FileAction::Export, folder.path() / "Pilot.pdf",
         "Permission denied",
         "Couldn’t export “Pilot.pdf”: you don’t have permission to write there. Choose another "
         "folder."},
        {"autosave: the disk fails", FileAction::Autosave, script, "disk I/O error",
         "Couldn’t save “Pilot.fountain” automatically: the disk reported an error while "
         "writing. Check the disk, or choose another one."},
    };
    // An error of no known kind stays in the sentence. For a save, "the moon is full" goes in word
    // for word and general advice follows; the size refusal on open is kept with nothing added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(documents::file_failure_text(UiText::english(), c.action, c.path, c.error),
                  c.text);
    }
    // SQLite tells a write past the file-size limit only as a disk error.
    {
        // The limit is 1,048,576 bytes and lasts until the closing brace. In the autosave row
        // above, with no limit set, the same words were read as a failing disk.
        FileSizeLimit limit(1 << 20);
        EXPECT_EQ(documents::classify_file_failure(FileAction::Save, script, "disk I/O error"),
                  FileFailure::FileSizeLimit);
    }
    EXPECT_EQ(documents::file_failure_text(UiText::urdu(), FileAction::Open, script,
                                           "Permission denied"),
              "فائل “Pilot.fountain\u200E” نہیں کھل سکی: آپ کو اسے پڑھنے کی اجازت نہیں۔ اس کے "
              "مالک سے اجازت لیں۔");
}

// No two causes share a sentence, and none is missing, in either language: a writer who meets
// one is never shown another's advice.
TEST(FileFailureText, EveryCauseHasASentenceOfItsOwnInBothLanguages) {
    // Each expected cause is paired with one error text. Some are the system's words, such as
    // "File name too long", some are SQLite's, such as "database is locked", and one comes from
    // the store.
    const std::map<FileFailure, std::string> errors = {
        {FileFailure::NotFound, "No such file or directory"},
        {FileFailure::PermissionDenied, "Permission denied"},
        {FileFailure::IsFolder, "Is a directory"},
        {FileFailure::NotAFile, "No such device or address"},
        {FileFailure::LinkLoop, "Too many levels of symbolic links"},
        {FileFailure::NameTooLong, "File name too long"},
        {FileFailure::ReadOnlyDisk, "Read-only file system"},
        {FileFailure::DiskFull, "No space left on device"},
        {FileFailure::FileSizeLimit, "File too large"},
        {FileFailure::DiskError, "Input/output error"},
        {FileFailure::InUse, "database is locked"},
        {FileFailure::NotDarvDocument, "file is not a database"},
        {FileFailure::NewerFormat, store::StoreError::newer_format(3).message()},
        {FileFailure::Damaged, "database disk image is malformed"},
    };
    // A plain file anyone may read and write, so that only the error's text decides.
    TempFolder folder;
    const fs::path path = folder.path() / "a.darv";
    write_file(path, "");
    // Pointers are used because an initializer list cannot hold references.
    for (const UiText* texts : {&UiText::english(), &UiText::urdu()}) {
        for (FileAction action : {FileAction::Open, FileAction::Save}) {
            // A new set for each pair of language and action: two causes may not share a sentence
            // within a pair, but opening and saving may use the same one.
            std::set<std::string> seen;
            for (const auto& [failure, error] : errors) {
                SCOPED_TRACE(error);
                EXPECT_EQ(documents::classify_file_failure(action, path, error), failure);
                const std::string reason =
                    documents::file_failure_reason(*texts, action, path, error);
                EXPECT_FALSE(reason.empty());
                // These causes are known, so the raw error must be replaced by plain words, unlike
                // an unknown cause, whose text is passed on.
                EXPECT_EQ(reason.find(error), std::string::npos) << "the system's words";
                // insert reports false in second when the sentence is already there, so a shared
                // sentence fails here and is printed.
                EXPECT_TRUE(seen.insert(reason).second) << reason;
            }
        }
    }
}

// A pipe without a writer would block the open for ever, and /dev/zero would be read until the
// size limit: neither is read, and the notice names it and says why.
TEST_F(DocumentFlow, APipeOrADeviceIsRefusedBeforeItIsRead) {
    const fs::path pipe = file("pipe.fountain");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Unsaved text makes a wrong replacement visible: had an open gone through, the flag checked
    // in the loop would be clear.
    type("kept");
    struct Case {
        std::string_view name;
        fs::path path;
        std::string text;
    };
    const Case cases[] = {
        {"a pipe", pipe,
         "Couldn’t open “pipe.fountain”: it is a device or a pipe, not a saved file. Open a "
         "script file."},
        {"a device under a Darv name", "/dev/zero",
         "Couldn’t open “zero”: it is a device or a pipe, not a saved file. Open a script file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Should the pipe be opened for reading after all, the test would hang here and not fail.
        drive(Message::OpenPath{c.path});
        ASSERT_TRUE(app.notice);
        EXPECT_EQ(app.notice->text, c.text);
        EXPECT_TRUE(app.editor.has_unsaved_changes()) << "the open document stays";
    }
    app.prefs.ui_language = UiLanguage::Urdu;
    drive(Message::OpenPath{pipe});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "فائل “pipe.fountain\u200E” نہیں کھل سکی: یہ محفوظ کی ہوئی فائل "
                                "نہیں بلکہ کوئی ڈیوائس یا پائپ ہے۔ کوئی اسکرپٹ فائل کھولیں۔");
}

// Save over a file that is no Darv document leaves it as it was and says so, instead of sending
// the writer to check the folder's permissions.
TEST_F(DocumentFlow, SavingOverAnotherProgramsFileSaysWhoseItIs) {
    const fs::path other = file("notes.darv");
    write_file(other, "not a database, but a file of another program");
    // The path is set by hand to a .darv name, so Save takes the file for the document's own and
    // the refusal has to come from its contents.
    app.document.document_path = other;
    type("x");
    drive(Message::Save{});
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Couldn’t save “notes.darv”: that file belongs to another "
                                "program, so Darv left it untouched. Choose another name.");
    // The notice alone would not be enough, since a save could empty the file first and then
    // report the same failure.
    EXPECT_EQ(read_file(other), "not a database, but a file of another program");
    EXPECT_TRUE(app.editor.has_unsaved_changes());
}

// The background write cannot even make the recovery copy (a file-size limit below any Darv
// document): the writer is told plainly that the typing is on screen only, the notice stays
// with Save As at hand, and the document stays unsaved until a write succeeds.
TEST_F(DocumentFlow, WorkThatNoFileCanTakeIsSaidToBeKeptNowhere) {
    write_file(file("play.fountain"), "INT. ROOM - DAY\n\nShe waits.\n");
    drive(Message::OpenPath{file("play.fountain")});
    type("Rain. ");
    {
        // 16,384 bytes. The limit covers the write and the handling of its result, and ends with
        // the brace.
        FileSizeLimit limit(16 * 1024);
        // The tick does not finish the write itself. app.update returns the work, run_jobs carries
        // it out and gives back the finished messages, and the app learns the outcome only when
        // those are passed to app.update.
        auto finished = run_jobs(app.update(Message::AutosaveTick{}));
        // front is undefined on an empty list, so the test has to stop here if no result came
        // back.
        ASSERT_EQ(finished.size(), 1u);
        app.update(std::move(finished.front()));
    }
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text,
              "Changes are on screen only, not on disk: a file-size limit for Darv is smaller than "
              "the file. Raise the limit and try again. Keep this window open.");
    // both holds the sentence in two languages, with the Urdu one second, so the pair is checked
    // before it is read.
    ASSERT_TRUE(app.notice->both);
    EXPECT_EQ(app.notice->both->second.rfind("تبدیلیاں صرف اسکرین پر ہیں، ڈسک پر نہیں: ", 0), 0u);
    EXPECT_EQ(app.notice->kind, NoticeKind::Warning);
    EXPECT_FALSE(app.notice->expires_at) << "stays until the writer acts";
    EXPECT_EQ(app.notice->action, NoticeAction{NoticeAction::SaveElsewhere{}});
    EXPECT_EQ(notice_action_label(*app.notice->action, UiLanguage::English), "Save As…");
    EXPECT_TRUE(app.editor.has_unsaved_changes());

    // Typing on, the next failed writes do not pile up notices; once a write succeeds the
    // writer would be told again of a later failure.
    app.notice.reset();
    // New typing gives the next tick something to write. The notice has just been cleared, so a
    // repeated warning would show up as a new one.
    type("Wind. ");
    {
        FileSizeLimit limit(16 * 1024);
        for (auto& m : run_jobs(app.update(Message::AutosaveTick{})))
            app.update(std::move(m));
    }
    EXPECT_FALSE(app.notice);
    // Typed outside the limited scope, so the write that follows can succeed.
    type("Hail. ");
    for (auto& m : run_jobs(app.update(Message::AutosaveTick{})))
        app.update(std::move(m));
    EXPECT_FALSE(app.notice);
    // While this flag is set, further failures stay silent. The successful write has to clear it,
    // or a later failure would go untold.
    EXPECT_FALSE(app.document.unkept_notice_shown);
    // The work is looked for in the recovery copy, which is a Darv document, and not in
    // play.fountain.
    auto kept = store::load_document(*app.document.recovery_file);
    ASSERT_TRUE(kept);
    // Reduces a script to the text of its blocks, so other differences between the loaded script
    // and the one in the editor do not matter here.
    auto texts = [](const core::Script& script) {
        std::vector<std::string> out;
        for (const core::Block& block : script.blocks)
            out.push_back(block.text);
        return out;
    };
    // "Rain. " and "Wind. " were typed before writes that failed, and "Hail. " before the one that
    // worked. That single write must carry all three.
    EXPECT_EQ(texts(kept->script), texts(app.editor.script())) << "all of the typing";
}

} // namespace
} // namespace darv::app::testing
