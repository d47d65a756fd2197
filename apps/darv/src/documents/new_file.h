#pragma once

// Writing a file that did not exist, so that it appears under its name whole or not at all and a
// kill in the middle leaves nothing beside the writer's files; and clearing, at start-up, what a
// killed save of an earlier run left there.
//
// The bytes go into a file that has no name until it is complete and on the disk, then get the
// writer's name in one step. A file system that cannot make such a file (some network and
// removable ones) gets a sibling "<name>.new-<pid>" instead, renamed into place; that name is
// also what earlier versions wrote a new ".darv" through, with SQLite's "-journal" beside it, and
// it is the one pattern the start-up sweep removes.

#include <darv/core/result.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app::documents {

// What `create_new_file` reports when a file of that name appeared meanwhile: it is never
// written over.
inline constexpr std::string_view new_file_exists = "the file already exists";

// Creates `path` holding `bytes`, flushed to the disk, and refuses when the name is taken. On
// failure no file is left under the name or beside it. Errors carry the operating system's text,
// or `new_file_exists`.
Result<void, std::string> create_new_file(const std::filesystem::path& path,
                                          std::string_view bytes);

// The sibling a new file is written through where it cannot be written unnamed.
std::filesystem::path stray_save_sibling(const std::filesystem::path& path, long process_id);

// Removes from each folder the "<name>.new-<pid>" files and their "-journal" whose process is no
// longer running and whose content is what a save writes (a database, its journal, or nothing
// yet), and the hidden ".<name>.<pid>.<n>.tmp" that replacing a script, an export or a recovery
// note writes first, when its process is gone, it is this user's plain file and <name> is of a
// kind written that way. Another program's file of those names, a live process's, links and
// folders stay.
// Failures are ignored: a file that cannot be removed is left for a later start.
void clear_stray_saves(const std::vector<std::filesystem::path>& folders);

// The folders a start-up sweep looks in: those of the recent files and the documents folder,
// each once.
std::vector<std::filesystem::path>
stray_save_folders(const std::vector<std::filesystem::path>& recent_files,
                   const std::optional<std::filesystem::path>& documents_folder);

} // namespace darv::app::documents
