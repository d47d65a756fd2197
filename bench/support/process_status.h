#pragma once

// This process's own memory figures, as /proc/self/status tells them.

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace darv::bench {

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS"); the file gives kilobytes.
inline std::size_t status_bytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10) * 1024;
    }
    return 0;
}

inline std::size_t resident_bytes() {
    return status_bytes("VmRSS");
}

} // namespace darv::bench
