// The floor a start and a key are measured against: an SDL window of the program's size with the
// OpenGL renderer, one cleared frame presented, then the same line the program logs at its first
// frame. With "--typing", each key press then draws what a program's key least draws: a small
// box of a window-sized streaming texture updated, the texture copied and presented, with the
// same present line the program logs when DARV_LOG_PRESENTS is set; so does each pointer move and
// wheel step. With "--surface", the one frame is filled and presented through the window's own
// surface instead, as the program presents where the driver gives a window one: no OpenGL, so
// none of llvmpipe's start.

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

long long monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

int main(int argc, char** argv) {
    const bool typing = argc > 1 && std::strcmp(argv[1], "--typing") == 0;
    const bool surface = argc > 1 && std::strcmp(argv[1], "--surface") == 0;
    if (surface)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1360, 880,
                         SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window)
        return 1;
    if (surface) {
        SDL_Surface* pixels = SDL_GetWindowSurface(window);
        if (!pixels)
            return 1;
        SDL_ShowWindow(window);
        SDL_FillRect(pixels, nullptr, SDL_MapRGB(pixels->format, 236, 233, 226));
        SDL_UpdateWindowSurface(window);
        std::printf("first frame shown\n");
        std::fflush(stdout);
        SDL_Event e;
        while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
        }
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 0;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer)
        return 1;
    SDL_ShowWindow(window);
    SDL_SetRenderDrawColor(renderer, 236, 233, 226, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::printf("first frame shown\n");
    std::fflush(stdout);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Texture* frame = typing ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                    SDL_TEXTUREACCESS_STREAMING, w, h)
                                : nullptr;
    std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h), 0xffece9e2u);
    if (frame)
        SDL_UpdateTexture(frame, nullptr, pixels.data(), w * 4);
    int keys = 0;
    SDL_Event e;
    while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
        if (!frame || (e.type != SDL_KEYDOWN && e.type != SDL_MOUSEMOTION &&
                       e.type != SDL_MOUSEWHEEL))
            continue;
        // A letter's worth of the frame: a box of 10 × 20 pixels moving along a line.
        ++keys;
        const SDL_Rect box{40 + (keys % 100) * 10, 100, 10, 20};
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] ^= 0x00ffffffu;
        SDL_UpdateTexture(frame, &box, &pixels[std::size_t(box.y) * std::size_t(w) + box.x], w * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, frame, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        std::printf("frame presented at %lld\n", monotonic_ns());
        std::fflush(stdout);
    }
    if (frame)
        SDL_DestroyTexture(frame);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
