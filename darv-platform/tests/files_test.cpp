#include <darv/platform/files.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <cerrno>
#include <vector>
#include <cstring>

namespace darv::platform {
namespace {

namespace fs = std::filesystem;

class Folder {
public:
    Folder() {
        char name[] = "/tmp/darv-files-XXXXXX";
        m_path = ::mkdtemp(name);
    }
    ~Folder() {
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, ignored);
        fs::remove_all(m_path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& path() const { return m_path; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(m_path))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    fs::path m_path;
};

TEST(Files, AtomicWriteReplacesTheFileAndKeepsItsPermissions) {
    Folder folder;
    auto file = folder.path() / "My Film.fountain";
    ASSERT_TRUE(write_file_atomically(file, "old text"));
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(write_file_atomically(file, "new text\n"));
    EXPECT_EQ(*read_whole_file(file), "new text\n");
    struct stat info {};
    ::stat(file.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"My Film.fountain"});
}

TEST(Files, AtomicWriteThroughALinkReplacesTheLinkedFile) {
    Folder folder;
    auto real = folder.path() / "real.fountain";
    ASSERT_TRUE(write_file_atomically(real, "old"));
    fs::create_symlink(real, folder.path() / "link.fountain");
    ASSERT_TRUE(write_file_atomically(folder.path() / "link.fountain", "new"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.fountain"));
    EXPECT_EQ(*read_whole_file(real), "new");
}

TEST(Files, FailedWriteLeavesTheOldFileAndNoTemporary) {
    Folder folder;
    auto file = folder.path() / "a.txt";
    ASSERT_TRUE(write_file_atomically(file, "kept"));
    // A folder where the file should go, and a missing parent: both fail with the system's text.
    auto over_folder = write_file_atomically(folder.path(), "x");
    EXPECT_FALSE(over_folder.has_value());
    auto missing = write_file_atomically(folder.path() / "no" / "b.txt", "x");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, "No such file or directory");
    if (::geteuid() != 0) {
        // Root writes through permission bits, so only an ordinary user can see this refusal.
        fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(write_file_atomically(file, "lost").has_value());
        fs::permissions(folder.path(), fs::perms::owner_all);
    }
    EXPECT_EQ(*read_whole_file(file), "kept");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"a.txt"});
}

TEST(Files, ReadingReportsTheSystemsText) {
    Folder folder;
    auto missing = read_whole_file(folder.path() / "none");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, "No such file or directory");
    EXPECT_FALSE(read_whole_file(folder.path()).has_value());
    std::string bytes(200000, '\xff');
    ASSERT_TRUE(write_file_atomically(folder.path() / "big", bytes));
    EXPECT_EQ(*read_whole_file(folder.path() / "big"), bytes);
}

// A limited read holds at most its limit: a file by its size, a stream without one (a named pipe
// that would go on for ever) as soon as it has given more.
TEST(Files, ALimitedReadRefusesWhatIsLarger) {
    Folder folder;
    const std::string bytes(100000, 'x');
    ASSERT_TRUE(write_file_atomically(folder.path() / "f", bytes));
    EXPECT_EQ(**read_file_up_to(folder.path() / "f", bytes.size()), bytes);
    EXPECT_FALSE(read_file_up_to(folder.path() / "f", bytes.size() - 1)->has_value());
    EXPECT_FALSE(read_file_up_to(folder.path(), 10).has_value()) << "a folder is an error";

    const fs::path pipe = folder.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The writer stops once the reader has gone, instead of being killed by the signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&pipe] {
        std::ofstream out(pipe, std::ios::binary);
        const std::string chunk(65536, 'y');
        for (int i = 0; i < 1000 && out.write(chunk.data(), chunk.size()); ++i) {
        }
    });
    auto endless = read_file_up_to(pipe, 300000);
    writer.join();
    ASSERT_TRUE(endless.has_value()) << endless.error().message;
    EXPECT_FALSE(endless->has_value());
}

// A read of a file that must be regular never waits on what stands in its place: a pipe
// without a writer (which a plain open would wait on for ever) and a device are refused by what
// was opened, a folder as a folder; a regular file comes whole, its progress told piece by piece.
TEST(Files, ARegularReadRefusesPipesAndDevicesWithoutWaiting) {
    Folder folder;
    const fs::path pipe = folder.path() / "draft.fountain";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string no_device = std::strerror(ENXIO);
    for (const fs::path& path : {pipe, fs::path("/dev/zero"), fs::path("/dev/null")}) {
        SCOPED_TRACE(path.string());
        const auto refused = read_regular_file_up_to(path, 1000);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error().message, no_device);
    }
    EXPECT_EQ(read_regular_file_up_to(folder.path(), 10).error().message, std::strerror(EISDIR));

    const std::string bytes((5 << 20) / 2, 'x');
    ASSERT_TRUE(write_file_atomically(folder.path() / "f", bytes));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    const auto read = read_regular_file_up_to(
        folder.path() / "f", bytes.size(),
        [&](std::uint64_t done, std::uint64_t size) { told.emplace_back(done, size); });
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(**read, bytes);
    ASSERT_EQ(told.size(), 3u) << "one report per mebibyte read";
    EXPECT_EQ(told.back(), std::pair(std::uint64_t(bytes.size()), std::uint64_t(bytes.size())));
    EXPECT_FALSE(read_regular_file_up_to(folder.path() / "f", bytes.size() - 1)->has_value());
}

} // namespace
} // namespace darv::platform
