/*
 * Asks the window manager, through a client message to the root window, to drag a window from the
 * pointer's current position.
 */
#include "x11_move.h"

#include <X11/Xlib.h>

namespace darv::ui {

void x11_start_window_move(_XDisplay* display, unsigned long window) {
    ::Window root, child;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display, window, &root, &child, &rx, &ry, &wx, &wy, &mask);
    // A pointer grab still held by this client would keep the manager from taking the pointer for
    // the move.
    XUngrabPointer(display, CurrentTime);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
    ev.xclient.window = window;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = rx;
    ev.xclient.data.l[1] = ry;
    ev.xclient.data.l[2] = 8; // _NET_WM_MOVERESIZE_MOVE
    ev.xclient.data.l[3] = Button1;
    ev.xclient.data.l[4] = 1;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(display);
}

} // namespace darv::ui
