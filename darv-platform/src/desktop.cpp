/*
 * Hands web addresses, files and folders to the desktop through xdg-open, started by the given
 * runner. Success means only that xdg-open was started, not that something opened.
 */
#include "darv/platform/desktop.h"

#include <algorithm>
#include <cctype>

namespace darv::platform {

namespace fs = std::filesystem;

namespace {

bool has_scheme(std::string_view address, std::string_view scheme) {
    if (address.size() <= scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i])
            return false;
    return true;
}

// An absolute path starts with "/", so a relative name such as "-x" is not read as an option.
fs::path absolute_or_same(const fs::path& file) {
    std::error_code error;
    fs::path absolute = fs::absolute(file, error);
    return error ? file : absolute;
}

} // namespace

Result<void> open_web_address(ProcessRunner& runner, std::string_view address) {
    bool allowed = has_scheme(address, "https://") || has_scheme(address, "http://") ||
                   has_scheme(address, "mailto:");
    bool has_control = std::any_of(address.begin(), address.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!allowed || has_control)
        return unexpected(Error{"not a web address: " + std::string(address)});
    return runner.spawn_detached({"xdg-open", std::string(address)});
}

Result<void> open_file(ProcessRunner& runner, const fs::path& file) {
    if (file.empty())
        return unexpected(Error{"no file to open"});
    return runner.spawn_detached({"xdg-open", absolute_or_same(file).string()});
}

Result<void> reveal_in_folder(ProcessRunner& runner, const fs::path& file) {
    if (file.empty())
        return unexpected(Error{"no file to show"});
    // The containing folder is opened; the file itself is not selected.
    fs::path folder = absolute_or_same(file).parent_path();
    return runner.spawn_detached({"xdg-open", folder.string()});
}

} // namespace darv::platform
