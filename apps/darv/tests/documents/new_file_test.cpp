/*
 * Checks that a new file appears complete under its name or not at all, and that leftovers of
 * saves whose process has died are cleared without touching anything else. The first tests drive
 * create_new_file and save_as_kind through refusals, a file-size limit and SIGKILL, then list the
 * folder to see what remains. The StraySaves tests lay out files by name, process id and contents,
 * run clear_stray_saves and check which survive, then check which folders are searched. Real child
 * processes supply both the kills and the dead process id.
 */
#include "app/temp_folder.h"
#include "documents/document_io.h"
#include "documents/new_file.h"
#include "documents/support/file_size_limit.h"

#include <darv/formats/fountain.h>
#include <darv/platform/files.h>
#include <darv/store/document.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace darv::app::documents {
namespace {

namespace fs = std::filesystem;

using Folder = testing::TempFolder;

// Sorted because a directory is listed in no set order. Names starting with a dot are included, so
// hidden temporary files show up in the comparisons too.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The id of a process that has ended: a child that exits at once, waited for.
long ended_process_id() {
    // The child leaves by _exit, which skips the exit handlers and buffered output it inherited
    // from the test program. Waiting for it matters: an ended child that nobody has waited for
    // still holds its process id.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<long>(child);
}

TEST(NewFile, AppearsWholeOrNotAtAllAndNeverReplacesAFile) {
    Folder folder;
    const fs::path path = folder / "pilot.darv";
    ASSERT_TRUE(create_new_file(path, "first bytes"));
    EXPECT_EQ(platform::read_whole_file(path).value(), "first bytes");
    // The exact list also proves that no temporary file stays behind after a success.
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"pilot.darv"});

    const auto again = create_new_file(path, "second bytes");
    ASSERT_FALSE(again.has_value());
    // An existing name is an error of its own, and the next check shows that the first contents
    // survive it.
    EXPECT_EQ(again.error(), new_file_exists);
    EXPECT_EQ(platform::read_whole_file(path).value(), "first bytes");

    const auto no_folder = create_new_file(folder / "gone" / "x.darv", "bytes");
    ASSERT_FALSE(no_folder.has_value());
    EXPECT_EQ(no_folder.error(), "No such file or directory");

    // Past a file-size limit the write fails like on a full disk, and leaves nothing.
    {
        // 64 KiB against a limit of 4 KiB makes the write fail partway. The inner scope ends the
        // limit before the folder is listed and later tests write.
        testing::FileSizeLimit limit(4096);
        const auto cut = create_new_file(folder / "long.darv", std::string(64 * 1024, 'x'));
        ASSERT_FALSE(cut.has_value());
        EXPECT_EQ(cut.error(), "File too large");
    }
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"pilot.darv"});
}

// A heading and a thousand paragraphs give a save enough work for a kill to land inside it.
core::Script long_script() {
    std::string text = "INT. ARCHIVE - NIGHT\n\n";
    for (int i = 0; i < 1000; ++i)
        text += "Pages of letters nobody reads, stacked to the ceiling, number " +
                std::to_string(i) + ".\n\n";
    return formats::read_fountain(text);
}

// A Save As killed at any moment leaves only whole documents: each name the writer chose holds a
// document that opens, and nothing else lies beside them. The kills fall at different moments of
// a save: the child says when each save has finished, and the kill comes a varying time after
// the first or the second.
TEST(NewFile, ASaveAsKilledAtAnyMomentLeavesNothingBeside) {
    Folder folder;
    const core::Script script = long_script();
    for (int round = 0; round < 6; ++round) {
        // A fresh pipe for each round carries one byte per finished save from child to parent.
        int finished[2];
        ASSERT_EQ(::pipe(finished), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(finished[0]);
            // Runs until the kill and never returns into the test framework. Round and counter are
            // both in the name, so no save meets an existing file.
            for (int i = 0;; ++i) {
                (void)save_as_kind(
                    folder / ("draft-" + std::to_string(round) + "-" + std::to_string(i) + ".darv"),
                    script, std::nullopt);
                (void)::write(finished[1], "s", 1);
            }
        }
        ::close(finished[1]);
        char done = 0;
        // Even rounds wait for one save, odd rounds for two. The parent has closed its own writing
        // end, so if the child dies early the read returns 0 and the test fails instead of
        // hanging.
        for (int saves = 0; saves < 1 + round % 2; ++saves)
            ASSERT_EQ(::read(finished[0], &done, 1), 1);
        // The delays run from 0 to 85 ms in steps of 17, moving the kill to a different point of
        // the save then under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(17 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        // Once this returns the child is gone and can't add a file while the folder is listed.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(finished[0]);
    }
    const auto names = names_in(folder.path());
    // Three rounds with one confirmed save and three with two make at least 9 files; saves
    // finished during the delay add more.
    ASSERT_GE(names.size(), 9u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A leftover with anything after ".darv", such as a process id or "-journal", fails here.
        ASSERT_TRUE(name.starts_with("draft-") && name.ends_with(".darv"));
        const auto loaded = store::load_script_only(folder / name);
        ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
        EXPECT_EQ(loaded->blocks.size(), script.blocks.size());
    }
}

TEST(StraySaves, ClearsOnlyWhatADeadSaveLeft) {
    Folder folder;
    const long dead = ended_process_id();
    // The explicit 16 keeps the zero byte that ends the header string; 84 more bytes bring it to
    // 100, the size of SQLite's file header.
    const std::string database = std::string("SQLite format 3\0", 16) + std::string(84, '\1');
    const std::string journal = std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + "header";
    const std::string own = std::to_string(::getpid());
    struct Case {
        std::string name;
        std::string bytes;
        bool cleared;
    };
    // For ".new-" names, three things must agree: a name before the mark, a plain decimal id of a
    // process that has ended, and contents that are empty or look like a database or journal. So
    // the letter stays, as do "12ab", an id with a leading zero, and the ids of this process and
    // of process 1, which are running. The ".tmp" names need the leading dot, a known extension,
    // the id and a counter; ".jpg" or a missing counter keeps the file.
    const Case cases[] = {
        {"pilot.darv.new-" + std::to_string(dead), database, true},
        {"pilot.darv.new-" + std::to_string(dead) + "-journal", journal, true},
        {"empty.darv.new-" + std::to_string(dead), "", true},
        {"notes.txt.new-" + std::to_string(dead), database, true},
        {"done.darv.new-" + std::to_string(dead) + "-journal", std::string(28, '\0'), true},
        {"running.darv.new-" + own, database, false},
        {"init.darv.new-1", database, false},
        {"letter.txt.new-" + std::to_string(dead), "Dear Sara, the rain kept on.", false},
        {"odd.darv.new-" + std::to_string(dead) + "-journal", "not a journal at all", false},
        {"pilot.darv", database, false},
        {".new-" + std::to_string(dead), database, false},
        {"draft.darv.new-12ab", database, false},
        {"draft.darv.new-0" + std::to_string(dead), database, false},
        // What replacing a script or writing an export leaves when killed before its rename.
        {".pilot.fountain." + std::to_string(dead) + ".3.tmp", "INT. ROOM - DAY\n\nRa", true},
        {".pilot.FDX." + std::to_string(dead) + ".1.tmp", "<?xml version=", true},
        {".pilot.pdf." + std::to_string(dead) + ".12.tmp", "%PDF-1.7", true},
        {".session-1-2.origin." + std::to_string(dead) + ".1.tmp", "/home/sara/a.fdx", true},
        {".pilot.fountain." + own + ".2.tmp", "INT. ROOM - DAY", false},
        {".holiday.jpg." + std::to_string(dead) + ".1.tmp", "\xff\xd8", false},
        {".pilot.fountain." + std::to_string(dead) + ".tmp", "INT.", false},
        {"pilot.fountain." + std::to_string(dead) + ".1.tmp", "INT.", false},
        {".pilot.fountain.x" + std::to_string(dead) + ".1.tmp", "INT.", false},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(platform::write_file_atomically(folder / c.name, c.bytes)) << c.name;
    // A link of the pattern and a folder of the pattern are no save's.
    fs::create_symlink(folder / "pilot.darv", folder / ("link.darv.new-" + std::to_string(dead)));
    fs::create_directory(folder / ("folder.darv.new-" + std::to_string(dead)));
    const std::string tmp_link = ".link.fountain." + std::to_string(dead) + ".1.tmp";
    fs::create_symlink(folder / "pilot.darv", folder / tmp_link);

    // The second folder doesn't exist and must be passed over without an error.
    clear_stray_saves({folder.path(), folder / "missing"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(folder / c.name), !c.cleared);
    }
    // is_symlink looks at the link itself, not its target. The target holds database bytes, so
    // being a link is what spares it.
    EXPECT_TRUE(fs::is_symlink(folder / ("link.darv.new-" + std::to_string(dead))));
    EXPECT_TRUE(fs::is_directory(folder / ("folder.darv.new-" + std::to_string(dead))));
    EXPECT_TRUE(fs::is_symlink(folder / tmp_link));
    EXPECT_EQ(platform::read_whole_file(folder / "pilot.darv").value(), database);
}

TEST(StraySaves, LooksInTheFoldersOfRecentFilesAndDocumentsOnce) {
    const std::vector<fs::path> recent = {"/home/sara/scripts/pilot.darv",
                                          "/home/sara/scripts/./notes.fountain",
                                          "/media/stick/rain.fdx", "bare.darv"};
    // Each folder is listed once, in order of first appearance. "scripts/." is the same folder as
    // "scripts", the documents folder repeats it, and "bare.darv" names no folder, so four files
    // and one folder give two entries.
    EXPECT_EQ(stray_save_folders(recent, fs::path("/home/sara/scripts")),
              (std::vector<fs::path>{"/home/sara/scripts", "/media/stick"}));
    EXPECT_EQ(stray_save_folders({}, std::nullopt), std::vector<fs::path>{});
}

} // namespace
} // namespace darv::app::documents
