#include "x_read_back.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>

namespace darv::ui::test {

namespace {

// An error from the server (the window went away between the question and the read) leaves
// the answer empty instead of ending the process, as Xlib's own handler would.
int ignore_error(::Display*, XErrorEvent*) {
    return 0;
}

// One channel of a pixel under `mask`, scaled to eight bits.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    return std::uint8_t(((pixel & mask) >> shift) * 255 / top);
}

} // namespace

std::optional<Screenshot> read_back_from_x(unsigned long window) {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    auto* before = XSetErrorHandler(ignore_error);
    std::optional<Screenshot> out;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        if (XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                                      unsigned(attributes.height), AllPlanes, ZPixmap)) {
            Screenshot shot;
            shot.width = std::uint32_t(attributes.width);
            shot.height = std::uint32_t(attributes.height);
            shot.rgba.resize(std::size_t(shot.width) * shot.height * 4);
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x) {
                    const unsigned long p = XGetPixel(image, x, y);
                    std::uint8_t* px = &shot.rgba[(std::size_t(y) * shot.width + x) * 4];
                    px[0] = channel(p, image->red_mask);
                    px[1] = channel(p, image->green_mask);
                    px[2] = channel(p, image->blue_mask);
                    px[3] = 255;
                }
            XDestroyImage(image);
            out = std::move(shot);
        }
    XSync(display, False);
    XSetErrorHandler(before);
    XCloseDisplay(display);
    return out;
}

} // namespace darv::ui::test
