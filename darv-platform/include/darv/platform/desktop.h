#pragma once

// Handing a web address or a file to the desktop's own handler.

#include "darv/platform/process.h"

#include <filesystem>
#include <string_view>

namespace darv::platform {

// Opens an http, https or mailto address with the desktop's handler (xdg-open). Other schemes
// are refused: the address is handed to another program, which would also run local files.
Result<void> open_web_address(ProcessRunner& runner, std::string_view address);

// Opens a file with the program the desktop associates with its kind. The path is made absolute
// first, so that a name beginning with "-" cannot read as an option.
Result<void> open_file(ProcessRunner& runner, const std::filesystem::path& file);

// Shows the folder that holds the file in the desktop's file manager.
Result<void> reveal_in_folder(ProcessRunner& runner, const std::filesystem::path& file);

} // namespace darv::platform
