/*
 * Reads files whole under a size limit, replaces them atomically and takes stamps of them. In the
 * limited readers an empty optional means "larger than the limit", while errors carry the system's
 * message. Writing goes through a temporary file in the target's folder that is flushed, closed
 * and then renamed over the target, so a reader sees either the old content or the new.
 * FileDescriptor closes what each path opened, early returns included.
 */
#include "darv/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>

namespace darv::platform {

namespace {

Error system_error(int code) {
    return Error{std::strerror(code)};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    bool is_open() const { return m_fd >= 0; }
    // Closes now, so that a failure to close (a late write error) is seen.
    int close() {
        int result = ::close(m_fd);
        // Marks the descriptor as gone, so the destructor does not close a number that may by then
        // belong to another file.
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// The name sits in the target's folder because rename works only within one file system. Process
// id and counter keep concurrent saves apart: process 4242 first saves notes.txt through
// ".notes.txt.4242.1.tmp".
std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    auto name = "." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                std::to_string(++counter) + ".tmp";
    return path.parent_path() / name;
}

Result<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return unexpected(system_error(errno));
        }
        // A write may be partial; only the bytes taken are dropped before the next try.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

} // namespace

Result<std::optional<std::string>> read_file_up_to(const std::filesystem::path& path,
                                                   std::uint64_t limit) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.is_open())
        return unexpected(system_error(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) == 0 && S_ISDIR(info.st_mode))
        return unexpected(system_error(EISDIR));
    // Refuses early by the reported size. Pipes and some special files report 0, so the loop
    // counts again as it reads.
    if (info.st_size > 0 && static_cast<std::uint64_t>(info.st_size) > limit)
        return std::optional<std::string>{};
    std::string bytes;
    if (info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return unexpected(system_error(errno));
        }
        if (n == 0)
            break;
        // Exactly limit bytes are accepted: with a limit of 10, a tenth byte is kept and an
        // eleventh gives the empty optional.
        if (bytes.size() + static_cast<std::uint64_t>(n) > limit)
            return std::optional<std::string>{};
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return std::optional<std::string>(std::move(bytes));
}

Result<std::optional<std::string>>
read_regular_file_up_to(const std::filesystem::path& path, std::uint64_t limit,
                        const std::function<void(std::uint64_t, std::uint64_t)>& on_read) {
    // O_NONBLOCK keeps the open of a named pipe from waiting for a writer. The type is then
    // checked on the open descriptor, so it describes the very file that will be read.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.is_open())
        return unexpected(system_error(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return unexpected(system_error(errno));
    if (S_ISDIR(info.st_mode))
        return unexpected(system_error(EISDIR));
    if (!S_ISREG(info.st_mode))
        return unexpected(system_error(ENXIO));
    // A regular file never waits; reads go on as usual from here.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return unexpected(system_error(errno));
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
    if (size > limit)
        return std::optional<std::string>{};
    // Pieces large enough to cost nothing to count, small enough to show a slow disk's progress.
    constexpr std::size_t piece = std::size_t{1} << 20;
    std::string bytes;
    // The extra piece leaves room for the last, empty read: a file of 2.5 MiB needs 3.5 MiB at
    // that point, and the buffer need not move.
    bytes.reserve(static_cast<std::size_t>(size) + piece);
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + piece);
        ssize_t n = ::read(file.get(), bytes.data() + at, piece);
        if (n < 0) {
            // Takes back the room added for this read, so that a retry starts at the same offset.
            bytes.resize(at);
            if (errno == EINTR)
                continue;
            return unexpected(system_error(errno));
        }
        bytes.resize(at + static_cast<std::size_t>(n));
        if (n == 0)
            break;
        // A file that grows while it is read is held to the limit all the same.
        if (bytes.size() > limit)
            return std::optional<std::string>{};
        // The total is never below the count already read, even when the file grows. An empty file
        // brings no call.
        if (on_read)
            on_read(bytes.size(), std::max<std::uint64_t>(size, bytes.size()));
    }
    return std::optional<std::string>(std::move(bytes));
}

Result<std::string> read_whole_file(const std::filesystem::path& path) {
    auto bytes = DARV_TRY(read_file_up_to(path, std::numeric_limits<std::uint64_t>::max()));
    // No size exceeds the largest 64-bit limit, so the optional holds a value here.
    return std::move(*bytes);
}

Result<void> write_file_atomically(const std::filesystem::path& given, std::string_view bytes) {
    // A path ending in "/" names a folder and has no file name to replace.
    if (given.filename().empty())
        return unexpected(system_error(EISDIR));
    // A link is written through: the file it names is replaced and the link stays a link.
    std::error_code link_error;
    auto path = std::filesystem::is_symlink(given, link_error)
                    ? std::filesystem::weakly_canonical(given, link_error)
                    : given;
    // A failed weakly_canonical returns an empty path, so the given one is put back.
    if (link_error)
        path = given;
    auto temporary = temporary_sibling(path);
    mode_t mode = 0666; // narrowed by the umask, as for any new file
    struct stat existing {};
    bool replaces = ::stat(path.c_str(), &existing) == 0;
    if (replaces && S_ISDIR(existing.st_mode))
        return unexpected(system_error(EISDIR));

    // O_EXCL refuses a name already in use, and that file is left alone because the cleanup below
    // starts only after a successful open.
    FileDescriptor file(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!file.is_open())
        return unexpected(system_error(errno));
    // The code arrives by value, so unlink cannot overwrite the errno being reported.
    auto fail = [&](int code) -> Result<void> {
        ::unlink(temporary.c_str());
        return unexpected(system_error(code));
    };
    // Keeps the permissions of the replaced file, which the umask could have narrowed at creation.
    // The mask strips the file type: 0100644 becomes 0644. A failure here does not stop the save.
    if (replaces)
        (void)::fchmod(file.get(), existing.st_mode & 07777);
    if (auto written = write_all(file.get(), bytes); !written) {
        ::unlink(temporary.c_str());
        return written;
    }
    // The content must reach the disk before the rename; otherwise a crash could leave the new
    // name on an incomplete file.
    if (::fsync(file.get()) != 0)
        return fail(errno);
    if (file.close() != 0)
        return fail(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return fail(errno);
    // The rename itself reaches the disk with the folder's entry.
    auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new file is already in place, so a failed flush of the folder is not reported as a
    // failed save.
    if (directory.is_open())
        (void)::fsync(directory.get());
    return {};
}

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    // The time is a raw tick count of the file clock, fit for comparing with other stamps but not
    // a Unix time.
    return FileStamp{size, static_cast<std::int64_t>(time.time_since_epoch().count())};
}

} // namespace darv::platform
