#pragma once

// One writer per document file. A running copy of the program holds a lock for the document it
// has open, in the recovery folder, under a name made from the document's full path; the lock
// goes with the process, so a crashed copy never keeps a file from being opened. A second copy
// that finds the lock held opens the file as an untitled copy instead, and never saves over it.

#include "documents/recovery.h"

#include <filesystem>
#include <optional>

namespace darv::app::documents {

// Whether another running copy holds the document at `path` open.
bool is_open_elsewhere(const std::filesystem::path& recovery_folder,
                       const std::filesystem::path& path);

// Makes `path` the document this copy holds, letting go of the one held before; none lets go.
// False, holding nothing, when another running copy holds it.
bool hold_document(const std::filesystem::path& recovery_folder,
                   const std::optional<std::filesystem::path>& path);

// The lock itself, held while the value lives; none when another holder has it.
std::optional<SessionLock> lock_document(const std::filesystem::path& recovery_folder,
                                         const std::filesystem::path& path);

} // namespace darv::app::documents
