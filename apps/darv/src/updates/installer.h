#pragma once

// Downloading, verifying and starting the installer of a new release, and opening the release's
// web page instead where this copy cannot update itself.
//
// The installer is downloaded into the user's private download folder under a partial name of
// its own, hashed with SHA-256 and compared with the manifest's digest, and only then given its
// real name. The digest stays with the prepared installer, and the file is hashed again right
// before it is started, so that a file changed after the download is never run.

#include "darv/core/result.h"
#include "updates/offer.h"
#include "updates/release_check.h"
#include "updates/updater_environment.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace darv::app::updates {

enum class InstallScope { AllUsers, CurrentUser, CannotUpdate };

// CannotUpdate unless the executable is known and the installer's uninstaller "unins000.exe"
// lies beside it; AllUsers when the executable's path, lower-cased, begins with the lower-cased
// value of ProgramFiles or ProgramW6432 (a text prefix); CurrentUser otherwise.
InstallScope install_scope(const UpdaterEnvironment& env);

// The file name a download address names: the last "/" segment before any "?" or "#". None
// unless it is ASCII letters, digits, ".", "-" and "_" only, holds a "." and does not begin
// with one.
std::optional<std::string> installer_file_name(std::string_view address);

// The partial file of download number `sequence` of this process: "." + name + "." + process
// id + "-" + sequence + ".part", so that two downloads never write into one file.
std::string partial_file_name(std::string_view name, std::uint64_t sequence);

// SHA-256 of the file's bytes as 64 lower-case hex digits, read in 8192-byte chunks. A symbolic
// link is refused; errors are the system's texts.
Result<std::string> file_sha256(const std::filesystem::path& file);

// Downloads and verifies the offer's installer (blocking, up to the 900-second limit and the
// installer size limit). Errors:
// "this copy cannot update itself", "no checksum", "not a download", "<name> does not match its
// checksum", the download program's error, or the system's text. A failed download or digest
// leaves no partial file behind.
Result<PreparedInstaller>
download_update(const UpdaterEnvironment& env, const UpdateOffer& offer, std::uint64_t sequence,
                std::uint32_t limit_seconds = installer_time_limit_seconds,
                std::uint64_t size_limit = installer_size_limit);

// Hashes the installer again and, when it still matches, starts it silently with "/SILENT
// /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS /RELAUNCH=1" and "/ALLUSERS" or
// "/CURRENTUSER", without waiting for it.
Result<void> launch_update(const UpdaterEnvironment& env, const PreparedInstaller& installer);

// Hands an https address to the browser opener as one argument; any other text is ignored. A
// failure to start the opener is logged.
void open_in_browser(const UpdaterEnvironment& env, std::string_view address);

} // namespace darv::app::updates
