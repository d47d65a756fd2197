#pragma once

// The update cycle: input activity for the caret blink, the family handler of the message, and
// the preferences file written when a preference value changed.

#include "app/message.h"
#include "app/preferences.h"
#include "app/task.h"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace darv::app {

// Runs the handler of the message's family.
Task dispatch_message(App& app, Message message);

// True when every path below `count` has the same components in both lists.
bool paths_equal(const std::vector<std::filesystem::path>& a,
                 const std::vector<std::filesystem::path>& b, std::size_t count);

// Whether `now` differs from what was last written: any value, zoom as a 32-bit float where a
// value that is not a number always differs, recent files by length and then pair by pair.
bool preferences_differ(const Preferences& now, const std::optional<Preferences>& saved);

} // namespace darv::app
