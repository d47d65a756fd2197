#pragma once

// Every benchmark program takes an optional script path as its first argument, before the
// benchmark library's own flags.

#include <optional>
#include <string>

namespace darv::bench {

// Removes a leading argument that is not a flag from argv and returns it.
inline std::optional<std::string> take_script_argument(int& argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-')
        return std::nullopt;
    std::string path = argv[1];
    for (int i = 1; i + 1 < argc; ++i)
        argv[i] = argv[i + 1];
    --argc;
    return path;
}

} // namespace darv::bench
