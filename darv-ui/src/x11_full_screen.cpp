/*
 * Learns from root-window properties whether a running window manager offers full screen, and can
 * place a window over an area directly. Both property checks go through one reader, which treats
 * an absent name, a failed read or an unexpected type as nothing found.
 */
#include "x11_full_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace darv::ui {

namespace {

// The atoms or windows a property of `window` holds (format 32), or none.
template <typename F>
bool any_of_property(Display* display, ::Window window, const char* name, Atom type, F f) {
    // With only-if-exists set, a name that no client has interned gives None, so no window can
    // have such a property.
    Atom property = XInternAtom(display, name, True);
    if (property == None)
        return false;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most the first 4096 values are looked at.
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actual, &format,
                           &count, &left, &data) != Success)
        return false;
    bool found = false;
    if (data && actual == type && format == 32) {
        // Xlib hands over format 32 data as an array of long, even where long has 64 bits.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = f(values[i]);
    }
    if (data)
        XFree(data);
    return found;
}

} // namespace

bool x11_manager_does_full_screen(_XDisplay* display, unsigned long window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    const ::Window root = attributes.root;
    // A manager that follows the desktop conventions names its own window on the root, and
    // lists the states it handles.
    if (!any_of_property(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW,
                         [](unsigned long w) { return w != None; }))
        return false;
    const Atom full = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    return full != None && any_of_property(display, root, "_NET_SUPPORTED", XA_ATOM,
                                           [full](unsigned long a) { return a == full; });
}

void x11_cover_area(_XDisplay* display, unsigned long window, int x, int y, int width,
                    int height) {
    XMoveResizeWindow(display, window, x, y, unsigned(width), unsigned(height));
    XRaiseWindow(display, window);
    // Xlib buffers requests; the flush sends them without waiting for a reply.
    XFlush(display);
}

} // namespace darv::ui
