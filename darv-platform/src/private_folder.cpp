/*
 * Ensures that a folder exists, belongs to the effective user and gives no access to others. New
 * and existing folders go through the same checks, and an unsuitable one is refused, not repaired.
 * Parent folders are created as needed but not checked.
 */
#include "darv/platform/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace darv::platform {

namespace fs = std::filesystem;

Result<void> ensure_private_folder(const fs::path& folder) {
    if (folder.empty())
        return unexpected(Error{"no folder"});
    std::error_code error;
    fs::path parent = folder.parent_path();
    if (!parent.empty())
        fs::create_directories(parent, error);
    if (error)
        return unexpected(Error{error.message()});
    // The mode is given at creation, so the folder is never briefly open. EEXIST passes on to the
    // checks below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return unexpected(Error{std::strerror(errno)});

    struct stat info {};
    // lstat does not follow a final link, so a link to a folder fails the S_ISDIR test.
    if (::lstat(folder.c_str(), &info) != 0)
        return unexpected(Error{std::strerror(errno)});
    if (!S_ISDIR(info.st_mode))
        return unexpected(Error{folder.string() + " is not a folder of its own"});
    if (info.st_uid != ::geteuid())
        return unexpected(Error{folder.string() + " belongs to another user"});
    // Any group or other bit refuses: 0755 & 077 is 055, 0700 & 077 is 0.
    if ((info.st_mode & 077) != 0)
        return unexpected(Error{folder.string() + " is open to other users"});
    return {};
}

} // namespace darv::platform
