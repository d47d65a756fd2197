#pragma once

// The window's own surface as the place a frame is presented: the frame, composed whole in
// Cairo memory (pages and interface together), is copied into the pixels SDL keeps for the
// window, and only the boxes that changed go to the X server (through shared memory where the
// server has it). Through SDL's renderer on software OpenGL every present composed and copied
// the whole window, however little of it changed: most of a key's time to its frame.

#include "frame_record.h"

#include <SDL.h>

#include <optional>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace darv::ui {

class WindowSurface {
public:
    explicit WindowSurface(SDL_Window* window) : m_window(window) {}

    // The surface SDL keeps for the window, made anew after the window's size changed; none
    // when the video driver cannot give the window one.
    SDL_Surface* surface() { return SDL_GetWindowSurface(m_window); }
    // Copies the boxes of `frame` (an ARGB32 image surface of the window surface's size) into
    // the window surface and shows them; all of the frame when `boxes` is none or when the
    // window surface is not the one the last present went to (its size changed, or SDL made
    // it anew). False when the window shows nothing of it: the next present is then whole.
    bool present(cairo_surface_t* frame, const std::vector<PixelBox>* boxes);
    // The window no longer shows what was presented (it was uncovered, or lost its surface).
    void forget() { m_shown = {}; }

private:
    // What the last present went to: a window surface is recognised by these together, as SDL
    // may make a new one at the address of the one it freed.
    struct Shown {
        SDL_Surface* surface = nullptr;
        void* pixels = nullptr;
        int width = 0;
        int height = 0;
        bool operator==(const Shown&) const = default;
    };
    SDL_Window* m_window;
    Shown m_shown;
};

} // namespace darv::ui
