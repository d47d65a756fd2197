#pragma once

// Per-user application folders and the program's own location.

#include "darv/platform/environment.h"

#include <filesystem>
#include <optional>

namespace darv::platform {

// Where the program keeps its preferences ("config") and its recovery files ("data").
struct UserFolders {
    std::filesystem::path config;
    std::filesystem::path data;
    bool operator==(const UserFolders&) const = default;
};

enum class OsFamily { Linux, Windows };

// The folders for the organisation and application "Darv": the XDG config and data folders on
// Linux ($XDG_CONFIG_HOME, $XDG_DATA_HOME, else under $HOME), the roaming application-data folder
// on Windows (%APPDATA%\Darv\Darv\config and \data). None when no home folder is known. Relative
// XDG values are ignored, as the XDG rules say.
std::optional<UserFolders> user_folders(const Environment& env, OsFamily os = OsFamily::Linux);

// The folder of the running executable; none when it cannot be read.
std::optional<std::filesystem::path> executable_folder();

// The system's temporary folder.
std::filesystem::path temporary_folder();

} // namespace darv::platform
