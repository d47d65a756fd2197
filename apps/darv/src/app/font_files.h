#pragma once

// Where the program's own fonts are, and reading one of them. The interface, the pages, the
// exports and the native dialogs all take their faces from this one folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace darv::app {

// Where an install puts the fonts, from the folder of the installed program: the program in
// <prefix>/bin and its data in <prefix>/share/darv, so that an install found anywhere (a
// package's /usr, /usr/local, a DESTDIR, a moved folder) finds its own fonts.
inline constexpr std::string_view installed_fonts_folder = "../share/darv/fonts";

// The folders beside the executable that may hold the fonts, in the order tried: a bundle's
// "../Resources/fonts", "fonts", then the installed layout's folder.
std::array<std::filesystem::path, 3> font_dir_candidates(const std::filesystem::path& exe_folder);
// The first candidate that is a folder; else the source tree's "assets/fonts" (a development
// build), whether or not it exists.
std::filesystem::path fonts_dir();
std::filesystem::path fonts_dir(const std::optional<std::filesystem::path>& exe_folder);

// The file's bytes, or none after a warning naming the file.
std::optional<std::vector<std::uint8_t>> read_bundled_font(const std::filesystem::path& folder,
                                                           std::string_view name);

} // namespace darv::app
