/*
 * Assembles the value through which the updater reaches the system: paths, the manifest address
 * and callbacks. The process and clock calls sit in `std::function` members and run only when
 * called, so replacing a member replaces the behaviour.
 */
#include "updates/updater_environment.h"

#include "darv/platform/folders.h"
#include "updates/release_check.h"

#include <unistd.h>

#include <chrono>

namespace darv::app::updates {

namespace fs = std::filesystem;

namespace {

fs::path default_download_folder(const platform::Environment& env) {
    auto absolute = [&](std::string_view name) -> std::optional<fs::path> {
        auto value = env.variable(name);
        // A relative value counts as unset, so neither variable can place the folder under the
        // current directory. With only HOME=/home/a set, the result is /home/a/.cache/darv/update.
        if (!value || value->empty() || !fs::path(*value).is_absolute())
            return std::nullopt;
        return fs::path(*value);
    };
    if (auto cache = absolute("XDG_CACHE_HOME"))
        return *cache / "darv" / "update";
    if (auto home = absolute("HOME"))
        return *home / ".cache" / "darv" / "update";
    // The effective user id keeps users apart in a shared temporary folder: id 1000 gives
    // "darv-update-1000".
    return platform::temporary_folder() / ("darv-update-" + std::to_string(::geteuid()));
}

std::optional<fs::path> running_executable() {
    std::error_code error;
    // The overload with an error code reports a failed read without throwing, and the caller gets
    // none.
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || exe.empty())
        return std::nullopt;
    return exe;
}

} // namespace

UpdaterEnvironment system_updater_environment() {
    auto env = std::make_shared<platform::SystemEnvironment>();
    UpdaterEnvironment updater;
    // Test programs and offline builds set this, so that no check ever leaves the machine.
    auto offline = env->variable("DARV_UPDATES_OFFLINE");
    if (!offline || offline->empty())
        updater.manifest_url = std::string(MANIFEST_URL);
    updater.download_folder = default_download_folder(*env);
    updater.executable_path = running_executable();
    // Shared ownership: each copy of the value keeps this environment alive.
    updater.environment = env;
    updater.browser_opener = {"xdg-open"};
    updater.launch.run = [](const platform::CapturedRun& run) {
        return platform::run_captured(run);
    };
    updater.launch.spawn = [](const std::vector<std::string>& args) {
        return platform::spawn_silent(args);
    };
    updater.unix_now = [] {
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
        return seconds < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(seconds);
    };
    return updater;
}

} // namespace darv::app::updates
