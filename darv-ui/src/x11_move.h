#pragma once

// Starts a window-manager move of an X11 window under the pointer (SDL2 has no call for it).
// Kept apart because Xlib's macros clash with ordinary names.

struct _XDisplay;

namespace darv::ui {

void x11_start_window_move(_XDisplay* display, unsigned long window);

} // namespace darv::ui
