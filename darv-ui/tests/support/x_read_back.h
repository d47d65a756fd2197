#pragma once

// A window's pixels read back from the X server: what the screen shows of it, which is what
// its presents sent, however they sent it. Kept apart because Xlib's macros clash with ordinary
// names.

#include <darv/ui/task.h>

#include <optional>

namespace darv::ui::test {

// The pixels of window `window` on the display DISPLAY names, as straight RGBA (alpha 255);
// none when the window cannot be read (it is gone, or not shown).
std::optional<Screenshot> read_back_from_x(unsigned long window);

} // namespace darv::ui::test
