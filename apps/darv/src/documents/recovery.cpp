#include "documents/recovery.h"

#include "documents/document_io.h"
#include "documents/file_kind.h"

#include <darv/core/text.h>
#include <darv/platform/files.h>
#include <darv/store/document.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace darv::app::documents {

namespace fs = std::filesystem;

namespace {

fs::path lock_path(const fs::path& recovery_file) {
    auto path = recovery_file;
    path += ".lock";
    return path;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto c = core::decode_utf8(text, i);
        if (c.code_point == 0xFFFD && text.substr(i, c.length) != "\xEF\xBF\xBD")
            return false;
        i += c.length;
    }
    return true;
}

// A document is an SQLite database; anything shorter than its header, or with another header, can
// never be restored. Only the header is read: a recovery file may be as large as a document.
bool can_be_document(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    char head[100];
    ssize_t got = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    return got == static_cast<ssize_t>(sizeof head) &&
           std::string_view(head, 16) == std::string_view("SQLite format 3\0", 16);
}

} // namespace

std::optional<fs::path> recovery_dir(const fs::path& data_folder) {
    auto folder = data_folder / "recovery";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error))
        return std::nullopt;
    return folder;
}

std::optional<fs::path> recovery_dir(const platform::Environment& env) {
    auto folders = platform::user_folders(env);
    if (!folders)
        return std::nullopt;
    return recovery_dir(folders->data);
}

fs::path session_file_name(const fs::path& recovery_folder, std::int64_t unix_seconds,
                           long process_id) {
    if (unix_seconds < 0)
        unix_seconds = 0;
    return recovery_folder /
           ("session-" + std::to_string(unix_seconds) + "-" + std::to_string(process_id) + ".darv");
}

std::optional<fs::path> list_recovery_sessions(const fs::path& recovery_folder,
                                               const std::optional<fs::path>& own) {
    std::error_code error;
    fs::directory_iterator entries(recovery_folder, error);
    if (error)
        return std::nullopt;
    std::optional<fs::path> best;
    std::optional<fs::file_time_type> best_time;
    for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const auto& path = it->path();
        if (file_kind_from_extension(path) != FileKind::Darv)
            continue;
        if (own && path.lexically_normal() == own->lexically_normal())
            continue;
        if (!it->is_regular_file(error) || is_session_live(path))
            continue;
        if (!can_be_document(path)) {
            set_aside_recovery_file(path);
            continue;
        }
        std::error_code time_error;
        auto time = fs::last_write_time(path, time_error);
        std::optional<fs::file_time_type> stamp;
        if (!time_error)
            stamp = time;
        // Later listed wins ties; a file without a time ranks below every file with one.
        bool better =
            !best || (stamp && (!best_time || *stamp >= *best_time)) || (!stamp && !best_time);
        if (better) {
            best = path;
            best_time = stamp;
        }
    }
    return best;
}

std::optional<fs::path> newest_restorable_session(const fs::path& recovery_folder,
                                                  const std::optional<fs::path>& own) {
    while (auto found = list_recovery_sessions(recovery_folder, own)) {
        // Loaded as an open loads a document, within the same limits: a copy too large to open
        // is never offered, since restoring it could only fail or freeze the window.
        if (read_document_file(*found))
            return found;
        set_aside_recovery_file(*found);
        // A file that cannot be moved would be found again and again.
        std::error_code error;
        if (fs::exists(*found, error))
            return std::nullopt;
    }
    return std::nullopt;
}

fs::path sidecar_path(const fs::path& recovery_file) {
    auto path = recovery_file;
    path.replace_extension("origin");
    return path;
}

std::optional<std::string> read_sidecar(const fs::path& recovery_file) {
    auto text = platform::read_whole_file(sidecar_path(recovery_file));
    if (!text || !is_valid_utf8(*text))
        return std::nullopt;
    return std::move(*text);
}

bool write_sidecar(const fs::path& recovery_file, std::string_view origin) {
    return platform::write_file_atomically(sidecar_path(recovery_file), origin).has_value();
}

void remove_recovery_files(const fs::path& recovery_file) {
    std::error_code ignored;
    fs::remove(recovery_file, ignored);
    fs::remove(sidecar_path(recovery_file), ignored);
    // A live session's lock file belongs to its owner, which removes it itself.
    if (!is_session_live(recovery_file))
        fs::remove(lock_path(recovery_file), ignored);
}

void set_aside_recovery_file(const fs::path& recovery_file) {
    std::error_code error;
    auto failed = recovery_file.parent_path() / "failed";
    fs::create_directories(failed, error);
    if (error)
        return;
    fs::rename(recovery_file, failed / recovery_file.filename(), error);
    auto sidecar = sidecar_path(recovery_file);
    if (fs::exists(sidecar, error))
        fs::rename(sidecar, failed / sidecar.filename(), error);
    if (!is_session_live(recovery_file))
        fs::remove(lock_path(recovery_file), error);
}

std::optional<SessionLock> SessionLock::acquire(const fs::path& recovery_file) {
    auto path = lock_path(recovery_file);
    // A lock file that a start-up sweep removed between our open and our lock is locked in
    // vain: the lock counts only while the name still leads to the file locked.
    // A sweep that holds the file for a moment and removes it is no other owner: try again.
    auto still_named = [&](int fd) {
        struct stat held {}, named {};
        return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
               held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return std::nullopt;
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool named = still_named(fd);
        if (locked && named)
            return SessionLock(fd, std::move(path));
        ::close(fd);
        if (named)
            return std::nullopt;
    }
    return std::nullopt;
}

SessionLock::SessionLock(SessionLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

SessionLock& SessionLock::operator=(SessionLock&& other) noexcept {
    if (this != &other) {
        // Releases the lock held now; the members themselves stay alive for the new values.
        if (m_fd >= 0) {
            std::error_code ignored;
            fs::remove(m_path, ignored);
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

SessionLock::~SessionLock() {
    if (m_fd < 0)
        return;
    std::error_code ignored;
    fs::remove(m_path, ignored);
    ::close(m_fd);
    m_fd = -1;
}

void clear_dead_locks(const fs::path& recovery_folder) {
    std::error_code error;
    fs::directory_iterator entries(recovery_folder, error);
    if (error)
        return;
    for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const auto& path = it->path();
        if (path.extension() != ".lock")
            continue;
        // Locked here first, so a copy that is starting and has just opened the file is never
        // left holding a lock on a name that is gone: its own check sees the name change.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

bool is_session_live(const fs::path& recovery_file) {
    int fd = ::open(lock_path(recovery_file).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace darv::app::documents
