#pragma once

// A file as it was when it was read, for keying what was made from it: a file replaced on disk
// (another size or time) makes another key, so nothing made from the old file stands for it.

#include <compare>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace darv::layout {

struct FileState {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};

    auto operator<=>(const FileState&) const = default;
};

// The file's size and time now; `ec` is set when either could not be read.
inline FileState file_state(std::string path, std::error_code& ec) {
    FileState state{std::move(path), 0, {}};
    state.size = std::filesystem::file_size(state.path, ec);
    if (!ec) {
        state.modified = std::filesystem::last_write_time(state.path, ec);
    }
    return state;
}

} // namespace darv::layout
