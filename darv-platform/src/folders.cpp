/*
 * Computes per-user config and data folders from the variables of the Environment passed in, and
 * asks the running system for the executable's folder and a temporary one. Nothing here creates a
 * folder or checks that one exists. An empty optional means the folder could not be worked out,
 * and the caller must handle that.
 */
#include "darv/platform/folders.h"

#include <system_error>

namespace darv::platform {

namespace fs = std::filesystem;

namespace {

// A relative path counts as unset, so user_folders falls back to HOME or gives up.
std::optional<fs::path> absolute_variable(const Environment& env, std::string_view name) {
    auto value = env.variable(name);
    if (!value || value->empty())
        return std::nullopt;
    fs::path path(*value);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

} // namespace

std::optional<UserFolders> user_folders(const Environment& env, OsFamily os) {
    if (os == OsFamily::Windows) {
        auto roaming = env.variable("APPDATA");
        if (!roaming || roaming->empty())
            return std::nullopt;
        // Build with '\' separators: these paths are Windows paths even when computed elsewhere.
        std::string base = *roaming;
        // back() needs a non-empty string, which the check above ensures. "C:\R" and "C:\R\" both
        // give "C:\R\Darv\Darv\config".
        if (base.back() != '\\')
            base += '\\';
        base += "Darv\\Darv\\";
        return UserFolders{fs::path(base + "config"), fs::path(base + "data")};
    }

    auto home = absolute_variable(env, "HOME");
    auto config = absolute_variable(env, "XDG_CONFIG_HOME");
    auto data = absolute_variable(env, "XDG_DATA_HOME");
    // HOME matters only for a variable that is missing: HOME=/home/a with XDG_DATA_HOME=/d gives
    // /home/a/.config/darv and /d/darv.
    if (!config && home)
        config = *home / ".config";
    if (!data && home)
        data = *home / ".local" / "share";
    if (!config || !data)
        return std::nullopt;
    return UserFolders{*config / "darv", *data / "darv"};
}

std::optional<fs::path> executable_folder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || exe.empty())
        return std::nullopt;
    return exe.parent_path();
}

fs::path temporary_folder() {
    std::error_code error;
    fs::path path = fs::temp_directory_path(error);
    if (error)
        return fs::path("/tmp");
    return path;
}

} // namespace darv::platform
