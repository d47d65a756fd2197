#pragma once

// Boot: the first App of a run and its first task, and the reset run before a new script from a
// template replaces the open one. Boot reads everything it depends on from a `BootContext`, so
// tests can give it their own environment, arguments, folders and clock.

#include "app/message.h"
#include "app/state.h"

#include <darv/core/script.h>
#include <darv/platform/environment.h>
#include <darv/platform/folders.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace darv::app {

struct BootContext {
    const platform::Environment* environment = nullptr;
    std::vector<std::string> arguments; // the program's own name first
    std::optional<platform::UserFolders> folders;
    std::filesystem::path fonts_folder;
    std::int64_t unix_now = 0;
    long process_id = 0;
    unsigned available_parallelism = 0;
};

// The context of this process: its environment, command line, folders and clock.
BootContext system_boot_context();
// Records the command line for `system_boot_context`; main calls it before the loop starts.
void set_command_line(int argc, char** argv);

std::pair<App, Task> boot_app(const BootContext& context);

// Replaces the open document with the script: a fresh editor, the path, no serial, a new
// generation, a new pagination from the top of the pages.
void install_script(App& app, core::Script script, std::optional<std::filesystem::path> path);

// Starts reading the file by its kind in the background; once read and laid out it is installed
// and put at the front of the recent files. A file that cannot be read leaves the open document
// and shows a notice.
Task open_document_at_path(App& app, const std::filesystem::path& path);

// The tour's state when DARV_QA names a folder that exists or could be made.
std::optional<QaState> qa_dir_from_env(const platform::Environment& env);

// Whether a daily check is due: more than a day after the last one, or the clock went back.
bool update_check_due(std::uint64_t last_check, std::int64_t unix_now);


} // namespace darv::app
