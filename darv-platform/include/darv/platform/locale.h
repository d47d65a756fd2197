#pragma once

// The user's language preferences and the local time zone.

#include "darv/platform/environment.h"

#include <string>
#include <vector>

namespace darv::platform {

// The user's preferred interface languages, most preferred first, as language tags ("ur-PK",
// "en-US"). Read from LANGUAGE (a colon list), then LC_ALL, LC_MESSAGES and LANG; the POSIX "C"
// locale gives no entry.
std::vector<std::string> preferred_languages(const Environment& env);

// The local zone's offset from UTC in seconds at the given Unix time.
long local_utc_offset_at(long long unix_seconds);

// The local zone's offset from UTC in seconds now.
long local_utc_offset();

} // namespace darv::platform
