#pragma once

// The update cycle: input activity for the caret blink, the family handler of the message, and
// the preferences file written in the background when a preference value changed.

#include "app/message.h"
#include "app/preferences.h"
#include "app/task.h"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace darv::app {

// Runs the handler of the message's family.
Task dispatch_message(App& app, Message message);

// One message through the program, as the window runs it: `App::update`, and when the update
// changed a preference, the job that writes the preferences file off the main thread (the write
// waits for the disk, and a change of zoom or language must not hold the frame). Handler tests
// call `App::update` and see only the handler's task.
Task program_update(App& app, Message message);

// True when every path below `count` has the same components in both lists.
bool paths_equal(const std::vector<std::filesystem::path>& a,
                 const std::vector<std::filesystem::path>& b, std::size_t count);

// Whether `now` differs from what was last written: any value, zoom as a 32-bit float where a
// value that is not a number always differs, recent files by length and then pair by pair.
bool preferences_differ(const Preferences& now, const std::optional<Preferences>& saved);

} // namespace darv::app
