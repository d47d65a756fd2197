#pragma once

// Everything the updater takes from the world outside the program, in one value: the manifest
// address, the download program, the download folder, the executable's location, the process
// environment, how web addresses are opened and how programs are started. The program uses
// `system_updater_environment()`; tests put in a local server, a fake installer and recording
// launchers, so that every path runs without the network. The value is copied into the worker
// threads and is never changed while they run.

#include "darv/platform/captured_run.h"
#include "darv/platform/environment.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace darv::app::updates {

// How the updater starts other programs, always from an argument list.
struct ProcessLaunch {
    // Runs a program to its end with empty input and both output streams captured.
    std::function<Result<platform::CapturedOutput>(const platform::CapturedRun&)> run;
    // Starts a program with empty streams and does not wait for it.
    std::function<Result<void>(const std::vector<std::string>&)> spawn;
};

struct UpdaterEnvironment {
    // Empty: there is no release server to ask, and a check fails at once.
    std::string manifest_url;
    // The download program, found on PATH by this name unless it holds a "/".
    std::string download_program = "curl";
    // Where installers are downloaded; a private folder of this user (created 0700).
    std::filesystem::path download_folder;
    // The running executable; none when it cannot be found.
    std::optional<std::filesystem::path> executable_path;
    std::shared_ptr<const platform::Environment> environment;
    // The program and leading arguments that hand an address to the user's browser; the
    // address is appended as one more argument.
    std::vector<std::string> browser_opener;
    ProcessLaunch launch;
    // The system clock in whole Unix seconds; 0 when it reads before 1970.
    std::function<std::uint64_t()> unix_now;
};

// The running program's environment: the built-in manifest address (none without a release
// server), "curl", a per-user folder
// ("$XDG_CACHE_HOME/darv/update", else "~/.cache/darv/update", else a folder in the temporary
// folder named with the user's id), /proc/self/exe, the real environment, "xdg-open", the
// real process launch and the system clock. With DARV_UPDATES_OFFLINE set (not empty) there is
// no manifest address.
UpdaterEnvironment system_updater_environment();

} // namespace darv::app::updates
