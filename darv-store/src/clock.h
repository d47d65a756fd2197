#pragma once

#include <chrono>
#include <cstdint>

namespace darv::store {

// Whole seconds since 1970-01-01 00:00 UTC; 0 when the clock reads earlier.
inline std::int64_t unix_seconds_now() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    return seconds > 0 ? static_cast<std::int64_t>(seconds) : 0;
}

} // namespace darv::store
