/*
 * Exercises the recovery-file functions directly, with no application running: session file names,
 * the choice of which leftover to offer after a crash, the sweep of dead lock files and the
 * sidecar that holds a path beside a session. Each test fills its own temporary folder and lets
 * modification times, locks and file contents decide the result. Looking for a session is not
 * read-only: files that cannot be restored are moved into a `failed` subfolder during the search,
 * so the order of calls within a test matters.
 */
#include "documents/recovery.h"

#include "app/temp_folder.h"

#include <darv/formats/fountain.h>
#include <darv/platform/files.h>
#include <darv/store/document.h>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace darv::app::documents {
namespace {

namespace fs = std::filesystem;

using RecoveryFolder = testing::TempFolder;

// The time is set last because saving stamps the file with the current time. A failed ASSERT
// leaves only this helper, not the test that called it.
void write_document(const fs::path& path, fs::file_time_type time) {
    auto script = formats::read_fountain("INT. ROOM - DAY\n\nShe waits.\n");
    ASSERT_TRUE(store::save_document(path, script));
    fs::last_write_time(path, time);
}

TEST(Recovery, NamesAndFolder) {
    RecoveryFolder data;
    // Neither `deep` nor `data` exists yet, so the call has to create the whole chain of folders.
    auto folder = recovery_dir(data.path() / "deep" / "data");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(fs::is_directory(*folder));
    EXPECT_EQ(folder->filename(), "recovery");
    EXPECT_EQ(session_file_name(*folder, 1765432100, 4242).filename(),
              "session-1765432100-4242.darv");
    // A negative start time counts as 0, which keeps a second minus sign out of the name.
    EXPECT_EQ(session_file_name(*folder, -5, 7).filename(), "session-0-7.darv");
    // The sidecar replaces the `.darv` ending instead of adding to it.
    EXPECT_EQ(sidecar_path(*folder / "session-1-2.darv").filename(), "session-1-2.origin");
    // A file where the folder should be: no recovery folder.
    ASSERT_TRUE(platform::write_file_atomically(data.path() / "blocked", ""));
    EXPECT_FALSE(recovery_dir(data.path() / "blocked"));
}

// A session can be passed over for two reasons, and each has its own file here: `own` is named in
// the call, `live` is locked by another holder.
TEST(Recovery, OffersTheNewestFileOfAnotherRunThatIsNotRunning) {
    RecoveryFolder folder;
    auto now = fs::file_time_type::clock::now();
    auto older = folder.path() / "session-100-1.darv";
    auto newer = folder.path() / "session-200-2.darv";
    auto own = folder.path() / "session-300-3.darv";
    auto live = folder.path() / "session-400-4.darv";
    write_document(older, now - std::chrono::hours(2));
    write_document(newer, now - std::chrono::hours(1));
    // These two get the latest time, so choosing by age alone would offer one of them and fail the
    // test.
    write_document(own, now);
    write_document(live, now);
    // A sidecar without its document is nothing to restore, even though its name has the highest
    // number.
    ASSERT_TRUE(platform::write_file_atomically(folder.path() / "session-500-5.origin", "/x"));

    // Another copy is running with `live`; this run is `own`.
    auto other_copy = SessionLock::acquire(live);
    ASSERT_TRUE(other_copy);
    auto this_run = SessionLock::acquire(own);
    ASSERT_TRUE(this_run);
    EXPECT_FALSE(SessionLock::acquire(own)) << "a session is locked once";

    // One hour old wins over two hours old; removing each answer then uncovers the next.
    EXPECT_EQ(list_recovery_sessions(folder.path(), own), newer);
    remove_recovery_files(newer);
    EXPECT_EQ(list_recovery_sessions(folder.path(), own), older);
    remove_recovery_files(older);
    EXPECT_EQ(list_recovery_sessions(folder.path(), own), std::nullopt);

    // Once the other copy has ended, its file is a crash's leftover like any other.
    other_copy.reset();
    EXPECT_EQ(list_recovery_sessions(folder.path(), own), live);
    // A run that ends releases its lock and takes its lock file with it.
    this_run.reset();
    EXPECT_FALSE(fs::exists(folder.path() / "session-300-3.darv.lock"));
}

// The two bad files are written now and the good one is dated an hour back, so a search from the
// newest meets the bad ones first.
TEST(Recovery, FilesThatCannotBeDocumentsAreSetAside) {
    RecoveryFolder folder;
    auto now = fs::file_time_type::clock::now();
    auto good = folder.path() / "session-1-1.darv";
    write_document(good, now - std::chrono::hours(1));
    auto empty = folder.path() / "session-2-2.darv";
    ASSERT_TRUE(platform::write_file_atomically(empty, ""));
    auto junk = folder.path() / "session-3-3.darv";
    // Long enough to hold a SQLite header, so the content rules this file out and not its length.
    ASSERT_TRUE(platform::write_file_atomically(junk, std::string(4096, 'x')));
    // The sidecar has to move along with its document, or the path would be lost to whoever looks
    // into `failed`.
    ASSERT_TRUE(write_sidecar(junk, "/home/a/film.fountain"));

    // This one call both finds the good file and moves the others; the checks below look at what
    // it left behind.
    EXPECT_EQ(list_recovery_sessions(folder.path(), std::nullopt), good);
    EXPECT_TRUE(fs::exists(folder.path() / "failed" / "session-2-2.darv"));
    EXPECT_TRUE(fs::exists(folder.path() / "failed" / "session-3-3.darv"));
    EXPECT_TRUE(fs::exists(folder.path() / "failed" / "session-3-3.origin"));
    EXPECT_FALSE(fs::exists(junk));
}

// Files that pass the header check but do not load: another program's database and a truncated
// copy. Each goes aside once, and the older good file is offered.
TEST(Recovery, FilesThatDoNotLoadAreSetAsideAndTheNextIsOffered) {
    // The ages are one hour for the truncated file, two for the foreign one and three for the good
    // one, so both bad files have to be tried and set aside before the good one is reached.
    RecoveryFolder folder;
    auto now = fs::file_time_type::clock::now();
    auto good = folder.path() / "session-1-1.darv";
    write_document(good, now - std::chrono::hours(3));

    auto foreign = folder.path() / "session-2-2.darv";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
        // SQLite writes nothing to a new file until there is something to store; the table is what
        // gives this file a real header.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE photos (id INTEGER, data BLOB);", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        // Closed before the time is set, so that no later write by SQLite can change it.
        sqlite3_close(db);
    }
    fs::last_write_time(foreign, now - std::chrono::hours(2));

    auto truncated = folder.path() / "session-3-3.darv";
    std::string long_script = "INT. ROOM - DAY\n\n";
    for (int i = 0; i < 400; ++i)
        long_script += "She waits by the window and counts the cars, " + std::to_string(i) + ".\n\n";
    ASSERT_TRUE(store::save_document(truncated, formats::read_fountain(long_script)));
    // The header sits in the first 100 bytes and survives the cut, while the pages in the second
    // half are gone.
    fs::resize_file(truncated, fs::file_size(truncated) / 2);
    fs::last_write_time(truncated, now - std::chrono::hours(1));

    EXPECT_EQ(newest_restorable_session(folder.path(), std::nullopt), good);
    EXPECT_TRUE(fs::exists(folder.path() / "failed" / "session-2-2.darv"));
    EXPECT_TRUE(fs::exists(folder.path() / "failed" / "session-3-3.darv"));
    EXPECT_EQ(list_recovery_sessions(folder.path(), std::nullopt), good) << "not offered again";
}

// Lock files of runs that ended without a recovery file, or of a crashed copy's open document,
// go at the next start; a running copy's lock stays.
TEST(Recovery, LocksNoRunningCopyHoldsAreCleared) {
    RecoveryFolder folder;
    auto live = SessionLock::acquire(folder.path() / "session-2-2.darv");
    ASSERT_TRUE(live);
    // Plain files with nobody holding a lock on them, as a crashed run leaves them.
    ASSERT_TRUE(platform::write_file_atomically(folder.path() / "session-1-1.darv.lock", ""));
    ASSERT_TRUE(platform::write_file_atomically(folder.path() / "open-00ff00ff00ff00ff.lock", ""));
    write_document(folder.path() / "session-3-3.darv", fs::file_time_type::clock::now());

    clear_dead_locks(folder.path());
    EXPECT_FALSE(fs::exists(folder.path() / "session-1-1.darv.lock"));
    EXPECT_FALSE(fs::exists(folder.path() / "open-00ff00ff00ff00ff.lock"));
    EXPECT_TRUE(fs::exists(folder.path() / "session-2-2.darv.lock"));
    EXPECT_TRUE(is_session_live(folder.path() / "session-2-2.darv"));
    EXPECT_TRUE(fs::exists(folder.path() / "session-3-3.darv")) << "work is never swept";
}

TEST(Recovery, SidecarIsReadExactlyAsWritten) {
    RecoveryFolder folder;
    auto file = folder.path() / "session-1-1.darv";
    EXPECT_EQ(read_sidecar(file), std::nullopt);
    // Trailing blanks and a line break are legal in a file name, so reading must not trim them.
    ASSERT_TRUE(write_sidecar(file, "/home/a/My Film.fountain  \n"));
    EXPECT_EQ(read_sidecar(file), "/home/a/My Film.fountain  \n");
    // The byte FF never occurs in UTF-8. Writing takes it, but reading gives no path rather than a
    // damaged one.
    ASSERT_TRUE(write_sidecar(file, "/home/a/\xff.fountain"));
    EXPECT_EQ(read_sidecar(file), std::nullopt);
    ASSERT_TRUE(write_sidecar(file, "/گھر/فلم.fountain"));
    EXPECT_EQ(read_sidecar(file), "/گھر/فلم.fountain");
    // The session document itself was never created here; its absence does not stop the sidecar
    // from being removed.
    remove_recovery_files(file);
    EXPECT_FALSE(fs::exists(sidecar_path(file)));
}

} // namespace
} // namespace darv::app::documents
