/*
 * Finds the folder that holds the fonts and reads one font from it whole. The lookup tries the
 * folders beside the executable in turn and falls back to a compiled-in path, so it yields a path
 * in every case. The read logs a warning and returns nothing when the font cannot be opened.
 */
#include "app/font_files.h"

#include <darv/platform/folders.h>

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#ifndef DARV_FONTS_DIR
#define DARV_FONTS_DIR "assets/fonts"
#endif

namespace darv::app {

std::array<std::filesystem::path, 3> font_dir_candidates(const std::filesystem::path& exe_folder) {
    return {exe_folder / "../Resources/fonts", exe_folder / "fonts",
            exe_folder / installed_fonts_folder};
}

std::filesystem::path fonts_dir(const std::optional<std::filesystem::path>& exe_folder) {
    if (exe_folder) {
        for (const auto& candidate : font_dir_candidates(*exe_folder)) {
            // With the error code form a candidate that cannot be examined does not throw; it
            // counts as no folder and the next is tried.
            std::error_code ec;
            if (std::filesystem::is_directory(candidate, ec))
                return candidate;
        }
    }
    return std::filesystem::path(DARV_FONTS_DIR);
}

std::filesystem::path fonts_dir() {
    return fonts_dir(platform::executable_folder());
}

std::optional<std::vector<std::uint8_t>> read_bundled_font(const std::filesystem::path& folder,
                                                           std::string_view name) {
    const std::filesystem::path path = folder / std::filesystem::path(std::string(name));
    std::error_code ec;
    // Some standard libraries open a directory as a stream without an error, so it is ruled out
    // first.
    if (std::filesystem::is_directory(path, ec)) {
        spdlog::warn("{} not bundled ({}); run scripts/fetch-fonts.sh", name,
                     std::strerror(EISDIR));
        return std::nullopt;
    }
    // Cleared so that an earlier call's error is not reported for this open.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        int err = errno ? errno : ENOENT;
        spdlog::warn("{} not bundled ({}); run scripts/fetch-fonts.sh", name,
                     std::strerror(err));
        return std::nullopt;
    }
    // Read whole, not a character at a time: the fonts are a few megabytes read at every start.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // A failed tellg gives -1, which ends as empty bytes rather than as no font.
    if (size < 0)
        return std::vector<std::uint8_t>{};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // A short read, say 900 of 1000 bytes, keeps just the 900.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

} // namespace darv::app
