#pragma once

// A folder that only the current user can read or change, for files that are later trusted (a
// downloaded installer before it runs).

#include "darv/core/result.h"

#include <filesystem>

namespace darv::platform {

// Creates the folder with mode 0700 when it is missing (its missing parents with the usual
// mode), then checks what is there: it must be a real folder (not a symbolic link), owned by
// this process's user, and closed to the group and to others. Another user can create a folder
// of a predictable name first, or plant links in a shared one, so a folder that fails any check
// is refused rather than repaired.
Result<void> ensure_private_folder(const std::filesystem::path& folder);

} // namespace darv::platform
