#pragma once

// Whole-file reads and writes. A write never leaves a half-written file where the old one was:
// the bytes go to a new sibling file, which is flushed to the disk and then renamed over the
// target, so a crash, a full disk or a killed process leaves either the old file or the new one.

#include "darv/core/result.h"

#include <cstdint>
#include <filesystem>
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
