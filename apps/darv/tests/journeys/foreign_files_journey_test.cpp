// A writer's folders hold what is not theirs to lose: another program's database under the name
// a Save As chooses, and what a save killed in an earlier run left beside the scripts. Darv
// leaves the one as it was and clears the other at the next start.

#include "journeys/support/journey.h"

#include <darv/formats/fountain.h>
#include <darv/store/document.h>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace darv::app::journeys {
namespace {

namespace fs = std::filesystem;

// Another program's database, whose settings table looks like a script's.
void write_ledger(const fs::path& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db,
                                "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                                "INSERT INTO meta VALUES ('format', '1'), ('language', 'en'),"
                                " ('owner', 'Sara Khan');",
                                nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
}

TEST(ForeignFilesJourney, SaveAsOntoAnotherProgramsDatabaseLeavesItUntouched) {
    Journey j;
    j.press("Ctrl+N");
    j.press("Enter");
    j.press("Ctrl+A");
    j.press("Backspace");
    j.press("Ctrl+1");
    j.type("INT. OFFICE - DAY\n");
    j.type("Ledgers on every desk.");
    const fs::path ledger = j.documents() / "ledger.darv";
    write_ledger(ledger);
    const std::string before = read_file(ledger);

    j.dialogs().path_answers.push_back(std::optional<fs::path>(ledger));
    j.press("Ctrl+Shift+S");
    ASSERT_TRUE(j.notice()) << j.where();
    EXPECT_NE(j.notice()->find("Couldn’t save"), std::string::npos) << *j.notice();
    EXPECT_TRUE(j.app().editor.has_unsaved_changes()) << j.where();
    EXPECT_EQ(read_file(ledger), before) << "the other program's file was written into";
    EXPECT_NE(j.app().document.document_path, ledger);
    EXPECT_TRUE(has_block(j.script(), "Ledgers on every desk.")) << j.blocks();
}

TEST(ForeignFilesJourney, TheNextStartClearsWhatAKilledSaveAsLeft) {
    Journey j;
    const fs::path drafts = j.documents() / "drafts";
    fs::create_directories(drafts);
    const fs::path pilot = drafts / "pilot.darv";
    ASSERT_TRUE(store::save_document(pilot, formats::read_fountain("INT. HOUSE - DAY\n\nRain.\n")));
    j.restart({pilot.string()});
    ASSERT_EQ(j.app().document.document_path, pilot) << j.where();

    // What a Save As killed in an earlier run left beside the script: the new database under a
    // temporary name and its journal. A save running now in another copy keeps its files.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    const fs::path left = drafts / ("episode two.darv.new-" + dead);
    const fs::path journal = drafts / ("episode two.darv.new-" + dead + "-journal");
    const fs::path running = drafts / ("finale.darv.new-" + std::to_string(::getpid()));
    write_file(left, read_file(pilot));
    write_file(journal, std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + std::string(20, '\0'));
    write_file(running, read_file(pilot));

    j.restart();
    EXPECT_FALSE(fs::exists(left)) << j.where();
    EXPECT_FALSE(fs::exists(journal)) << j.where();
    EXPECT_TRUE(fs::exists(running)) << j.where();
    EXPECT_TRUE(fs::exists(pilot));
    EXPECT_EQ(j.app().document.document_path, pilot) << j.where();
}

} // namespace
} // namespace darv::app::journeys
