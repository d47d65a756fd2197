#pragma once

// Whole-file reads and writes. A write never leaves a half-written file where the old one was:
// the bytes go to a new sibling file, which is flushed to the disk and then renamed over the
// target, so a crash, a full disk or a killed process leaves either the old file or the new one.

#include "darv/core/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace darv::platform {

// The whole file. Errors carry the operating system's text.
Result<std::string> read_whole_file(const std::filesystem::path& path);

// The whole file when it holds at most `limit` bytes; none when it holds more. A regular file is
// refused by its size before a byte is read; a stream whose size is not known in advance (a pipe,
// a device) as soon as it has given more than the limit, so that no input can make this hold
// more than `limit` bytes. Errors carry the operating system's text.
Result<std::optional<std::string>> read_file_up_to(const std::filesystem::path& path,
                                                   std::uint64_t limit);

// The same for a file that must be a regular one, as a document is. The file is opened without
// waiting (a pipe without a writer would otherwise never open) and what was opened is looked at,
// so a pipe or device put in the file's place after any earlier check is refused too, with the
// system's text for "no such device". `on_read`, when given, hears the bytes read so far and the
// file's size after each piece.
Result<std::optional<std::string>>
read_regular_file_up_to(const std::filesystem::path& path, std::uint64_t limit,
                        const std::function<void(std::uint64_t read, std::uint64_t size)>& on_read = {});

// Replaces `path` with `bytes` in one step. The temporary sibling is named after this process and
// a counter, so two programs (or two jobs) writing the same file never share one; an existing
// file's permission bits are kept. On failure the temporary file is removed and `path` is
// unchanged. Errors carry the operating system's text.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// A file's size and last-modification time: what shows that another program changed it since it
// was last read or written here.
struct FileStamp {
    std::uintmax_t size = 0;
    std::int64_t modified = 0; // the file clock's ticks
    bool operator==(const FileStamp&) const = default;
};

// None when the path names no regular file.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

} // namespace darv::platform
