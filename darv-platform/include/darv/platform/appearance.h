#pragma once

// The system's light or dark appearance.

#include "darv/platform/environment.h"

#include <optional>

namespace darv::platform {

enum class Appearance { Light, Dark };

// DARV_APPEARANCE ("light" or "dark") overrides the system, for tests and screenshots.
std::optional<Appearance> appearance_override(const Environment& env);

// Reads the desktop portal's colour scheme over the session bus; light when there is no portal,
// no preference, or no answer within a short time.
Appearance system_appearance(const Environment& env);

} // namespace darv::platform
