#pragma once

// Shared pieces of the updater's tests: scratch folders, digests of test bytes, a copy of the
// program "installed" in a scratch folder (with the uninstaller beside it), a fake installer
// script that records its arguments, and waiting for a file that a detached program writes.

#include "updates/updater_environment.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace darv::app::updates::testing {

// A fresh, empty folder under the test temporary folder.
std::filesystem::path scratch_folder(std::string_view name);

std::string sha256_hex(std::string_view bytes);

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, std::string_view bytes);

// Makes `folder`/"darv" and "unins000.exe" beside it and returns the executable's path.
std::filesystem::path installed_copy(const std::filesystem::path& folder);

// A shell script that writes its arguments, one a line, to `record` (whole, through a rename).
std::string recording_installer(const std::filesystem::path& record);

// The file's text once it exists; none after the wait (generous, for a loaded machine).
std::optional<std::string> wait_for_file(const std::filesystem::path& file,
                                         std::chrono::seconds wait = std::chrono::seconds(20));

} // namespace darv::app::updates::testing
