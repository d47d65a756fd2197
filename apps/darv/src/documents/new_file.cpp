#include "documents/new_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace darv::app::documents {

namespace fs = std::filesystem;

namespace {

std::string error_text(int code) {
    return std::system_category().message(code);
}

// Closes the descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool is_open() const { return m_fd >= 0; }
    // Closes now, reporting the error a late write can show only here.
    int close() {
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }

private:
    int m_fd;
};

// 0 when every byte is written and on the disk, else the error number.
int write_and_sync(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

fs::path folder_of(const fs::path& path) {
    return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

// The new name reaches the disk with the folder's entry.
void sync_folder(const fs::path& path) {
    Descriptor folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.is_open())
        (void)::fsync(folder.get());
}

// The result of trying the unnamed file: written, failed for good, or not possible here.
struct Attempt {
    bool possible = true;
    int error = 0; // 0: written
};

Attempt create_unnamed(const fs::path& path, std::string_view bytes) {
    Descriptor file(::open(folder_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!file.is_open()) {
        // File systems without unnamed files say so in one of these ways; anything else (no
        // folder, no permission) is the answer for the named way too.
        const int code = errno;
        const bool unsupported = code == EOPNOTSUPP || code == EISDIR || code == EINVAL;
        return {!unsupported, code};
    }
    if (const int code = write_and_sync(file.get(), bytes))
        return {true, code};
    // Linking through /proc needs no privilege; the direct form is tried where /proc is missing.
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    int rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    if (rc != 0 && errno == ENOENT)
        rc = ::linkat(file.get(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
    if (rc != 0) {
        const int code = errno;
        return {code == EEXIST || code == ENOSPC || code == EDQUOT || code == EIO, code};
    }
    if (file.close() != 0) {
        const int code = errno;
        ::unlink(path.c_str());
        return {true, code};
    }
    return {};
}

int create_through_sibling(const fs::path& path, std::string_view bytes) {
    const fs::path sibling = stray_save_sibling(path, static_cast<long>(::getpid()));
    // One left by an earlier process that had this process id.
    ::unlink(sibling.c_str());
    Descriptor file(
        ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!file.is_open())
        return errno;
    const auto fail = [&](int code) {
        ::unlink(sibling.c_str());
        return code;
    };
    if (const int code = write_and_sync(file.get(), bytes))
        return fail(code);
    if (file.close() != 0)
        return fail(errno);
    // A link never replaces a file that appeared meanwhile; where the file system has no links,
    // a rename does what it can.
    if (::link(sibling.c_str(), path.c_str()) == 0) {
        ::unlink(sibling.c_str());
        return 0;
    }
    if (errno == EEXIST)
        return fail(EEXIST);
    struct stat taken {};
    if (::lstat(path.c_str(), &taken) == 0)
        return fail(EEXIST);
    if (::rename(sibling.c_str(), path.c_str()) != 0)
        return fail(errno);
    return 0;
}

// The process id of a sweepable name: "<name>.new-<digits>", optionally with "-journal".
std::optional<long> stray_process_id(std::string_view name, bool& is_journal) {
    constexpr std::string_view journal = "-journal";
    is_journal = name.ends_with(journal);
    if (is_journal)
        name.remove_suffix(journal.size());
    constexpr std::string_view marker = ".new-";
    const auto at = name.rfind(marker);
    if (at == std::string_view::npos || at == 0)
        return std::nullopt;
    const std::string_view digits = name.substr(at + marker.size());
    if (digits.empty() || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long pid = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

bool is_running(long pid) {
    if (pid == static_cast<long>(::getpid()))
        return true;
    // A process of another user answers "not permitted": it is running all the same.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Whether a file of the pattern holds what a save writes there: nothing yet, a database, or a
// rollback journal (whose header SQLite zeroes when it is done with it).
bool holds_what_a_save_writes(const fs::path& file, bool is_journal) {
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.is_open())
        return false;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (info.st_size == 0)
        return true;
    std::array<unsigned char, 16> head{};
    const ssize_t got = ::read(fd.get(), head.data(), head.size());
    if (!is_journal)
        return got == 16 && std::memcmp(head.data(), "SQLite format 3", 16) == 0;
    if (got < 8)
        return false;
    constexpr std::array<unsigned char, 8> journal_magic = {0xd9, 0xd5, 0x05, 0xf9,
                                                            0x20, 0xa1, 0x63, 0xd7};
    return std::equal(journal_magic.begin(), journal_magic.end(), head.begin()) ||
           std::all_of(head.begin(), head.begin() + 8, [](unsigned char b) { return b == 0; });
}

// The process id of a file that replacing a file in one step writes first (platform/files.h):
// "." + the file's name + "." + pid + "." + a counter + ".tmp", for a file of a kind this program
// writes that way (a script, an export, a recovery file's note of its origin).
std::optional<long> stray_replacement_id(std::string_view name) {
    constexpr std::string_view tmp = ".tmp";
    if (!name.starts_with('.') || !name.ends_with(tmp))
        return std::nullopt;
    name.remove_prefix(1);
    name.remove_suffix(tmp.size());
    const auto digits_before = [](std::string_view text, std::size_t& at) {
        const std::size_t dot = text.rfind('.');
        if (dot == std::string_view::npos || dot + 1 == text.size() ||
            !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(dot) + 1, text.end(),
                         [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        at = dot;
        return true;
    };
    std::size_t counter_at = 0;
    if (!digits_before(name, counter_at))
        return std::nullopt;
    const std::string_view with_pid = name.substr(0, counter_at);
    std::size_t pid_at = 0;
    if (!digits_before(with_pid, pid_at) || pid_at == 0)
        return std::nullopt;
    const std::string_view digits = with_pid.substr(pid_at + 1);
    const std::string_view target = with_pid.substr(0, pid_at);
    static constexpr std::string_view written_whole[] = {".fountain", ".fdx", ".docx",  ".txt",
                                                         ".pdf",      ".csv", ".origin"};
    const fs::path target_path{std::string(target)};
    std::string extension = target_path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (std::find(std::begin(written_whole), std::end(written_whole), extension) ==
        std::end(written_whole))
        return std::nullopt;
    long pid = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0 ||
        digits.front() == '0')
        return std::nullopt;
    return pid;
}

// Whether the half-written replacement is this user's own plain file.
bool is_own_plain_file(const fs::path& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::getuid();
}

void clear_folder(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return;
    for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return;
        const fs::path& path = it->path();
        bool is_journal = false;
        const std::string name = path.filename().native();
        if (const auto replacing = stray_replacement_id(name)) {
            if (!is_running(*replacing) && is_own_plain_file(path))
                fs::remove(path, error);
            error.clear();
            continue;
        }
        const auto pid = stray_process_id(name, is_journal);
        if (!pid || is_running(*pid) || !holds_what_a_save_writes(path, is_journal))
            continue;
        fs::remove(path, error);
        error.clear();
    }
}

} // namespace

Result<void, std::string> create_new_file(const fs::path& path, std::string_view bytes) {
    if (path.filename().empty())
        return unexpected(error_text(EISDIR));
    struct stat taken {};
    if (::lstat(path.c_str(), &taken) == 0)
        return unexpected(std::string(new_file_exists));
    const Attempt unnamed = create_unnamed(path, bytes);
    int code = unnamed.error;
    if (!unnamed.possible)
        code = create_through_sibling(path, bytes);
    if (code == EEXIST)
        return unexpected(std::string(new_file_exists));
    if (code != 0)
        return unexpected(error_text(code));
    sync_folder(path);
    return {};
}

fs::path stray_save_sibling(const fs::path& path, long process_id) {
    fs::path sibling = path;
    sibling += ".new-" + std::to_string(process_id);
    return sibling;
}

void clear_stray_saves(const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders)
        clear_folder(folder);
}

std::vector<fs::path> stray_save_folders(const std::vector<fs::path>& recent_files,
                                         const std::optional<fs::path>& documents_folder) {
    std::vector<fs::path> folders;
    const auto add = [&](const fs::path& folder) {
        if (folder.empty())
            return;
        fs::path normal = folder.lexically_normal();
        // "/a/b/." normalises to "/a/b/", which names the same folder as "/a/b".
        if (!normal.has_filename() && normal.has_relative_path())
            normal = normal.parent_path();
        if (std::find(folders.begin(), folders.end(), normal) == folders.end())
            folders.push_back(normal);
    };
    for (const fs::path& file : recent_files)
        add(file.parent_path());
    if (documents_folder)
        add(*documents_folder);
    return folders;
}

} // namespace darv::app::documents
