#pragma once

// Recovery files: the background autosave writes the unsaved work of a document without a
// ".darv" file of its own into this run's file "session-<seconds>-<pid>.darv" in the per-user
// "recovery" folder, with an ".origin" sidecar naming the file the work came from. A normal end
// deletes them; after a crash the next start finds the newest one left by another run.
//
// A running copy holds an exclusive lock on its "<name>.lock" file for as long as it runs, so
// another copy never offers (or deletes) a live session's file; a lock file whose owner is gone
// can be locked again, which is how a crashed run is told from a running one. A file that cannot
// be a document (empty, or not a database) is moved into "recovery/failed" so that it never hides
// older good files.

#include <darv/platform/folders.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace darv::app::documents {

// "<data>/recovery", created with its parents; none when it cannot be created.
std::optional<std::filesystem::path> recovery_dir(const std::filesystem::path& data_folder);
std::optional<std::filesystem::path> recovery_dir(const platform::Environment& env);

// This run's recovery file: "session-" + seconds (0 before 1970) + "-" + pid + ".darv".
std::filesystem::path session_file_name(const std::filesystem::path& recovery_folder,
                                        std::int64_t unix_seconds, long process_id);

// The newest recovery file left by another run that is not running now, or none. Candidates are
// the folder's entries of kind Darv other than `own`; files that cannot be documents are moved
// aside first.
std::optional<std::filesystem::path>
list_recovery_sessions(const std::filesystem::path& recovery_folder,
                       const std::optional<std::filesystem::path>& own);

// The newest file `list_recovery_sessions` finds that also loads as a document. A file that
// passes the header check but cannot be loaded (another program's database, a truncated copy)
// is set aside like one that fails it, so it is never offered again and never hides an older
// good file.
std::optional<std::filesystem::path>
newest_restorable_session(const std::filesystem::path& recovery_folder,
                          const std::optional<std::filesystem::path>& own);

// The sidecar of a recovery file: the same name with the extension "origin".
std::filesystem::path sidecar_path(const std::filesystem::path& recovery_file);

// The origin path as written, or none when the sidecar is missing, unreadable or not UTF-8.
std::optional<std::string> read_sidecar(const std::filesystem::path& recovery_file);

// Writes the origin path (UTF-8, no line end) whole; returns whether it was written.
bool write_sidecar(const std::filesystem::path& recovery_file, std::string_view origin);

// Deletes the recovery file, its sidecar and its lock file; failures are ignored.
void remove_recovery_files(const std::filesystem::path& recovery_file);

// Moves a recovery file that failed to load (and its sidecar) into "failed" beside it.
void set_aside_recovery_file(const std::filesystem::path& recovery_file);

// The lock a running copy holds on its own session. Moving keeps the lock; destruction releases
// it and removes the lock file.
class SessionLock {
public:
    static std::optional<SessionLock> acquire(const std::filesystem::path& recovery_file);

    SessionLock(SessionLock&& other) noexcept;
    SessionLock& operator=(SessionLock&& other) noexcept;
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;
    ~SessionLock();

private:
    SessionLock(int fd, std::filesystem::path path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd = -1;
    std::filesystem::path m_path;
};

// Removes the lock files of the folder that no running copy holds: those of runs that ended
// without writing a recovery file, and of documents that a crashed copy had open.
void clear_dead_locks(const std::filesystem::path& recovery_folder);

// Whether another process holds the lock of that session now.
bool is_session_live(const std::filesystem::path& recovery_file);

} // namespace darv::app::documents
