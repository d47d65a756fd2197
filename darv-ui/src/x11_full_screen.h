#pragma once

// Full screen where no window manager places the window: SDL asks the manager for it and,
// taking the request as done, reports the screen's size while the window keeps its own. Kept
// apart because Xlib's macros clash with ordinary names.

struct _XDisplay;

namespace darv::ui {

// Whether a running window manager says it makes windows full screen.
bool x11_manager_does_full_screen(_XDisplay* display, unsigned long window);

// Moves the window over the given screen area, above the others, as a manager would.
void x11_cover_area(_XDisplay* display, unsigned long window, int x, int y, int width,
                    int height);

} // namespace darv::ui
