// SPDX-License-Identifier: GPL-2.0-or-later
// The least programs through the distribution's SDL, the floors under the game's figures that
// SDL's own work sets on this machine:
//
//   morvex_sdl_floor               start-up: video started, a window of the game's default size
//                                  made and its surface filled and shown once, as the game's first
//                                  frame is, and nothing else (no sound, no controllers, no files)
//   morvex_sdl_floor --present F   processor time: the presents of the floor script F shown again
//                                  and again in a window of their size, as the floor with the X
//                                  work shows them, but through SDL's window surface
//
// Each present there wakes on the clock at its recorded moment, reads the window's events once
// (a program that answers keys must, and SDL's window needs it), converts the recorded areas of a
// 640x350 picture of 16 colours into the surface as the game scales it, and hands those areas to
// SDL_UpdateWindowSurfaceRects, which sends them and waits for the X server's reply. It wakes for
// nothing else.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "floor_picture.h"
#include "floor_script.h"
#include "xvfb/xvfb_session.h"

namespace {

using namespace morvex::bench;

SDL_Window* openWindow(int width, int height) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
    // As the game: X's own window surface in shared memory, not a texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                            SDL_WINDOW_RESIZABLE);
}

int paintOnce() {
    SDL_Window* window = openWindow(1280, 960);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 170));
    SDL_UpdateWindowSurface(window);
    SDL_Event event;
    while (SDL_WaitEvent(&event))
        if (event.type == SDL_QUIT) break;
    SDL_Quit();
    return 0;
}

// Shows the script's presents for ever; returns only when it cannot, or when the window closes.
int presentForEver(const FloorScript& script) {
    if (script.frames.empty() || script.lengthUs <= 0) return 2;
    SDL_Window* window = openWindow(script.width, script.height);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4) return 2;
    const PictureLayout layout = layoutFor(surface->w, surface->h);
    const std::vector<uint8_t> picture = stripedPicture();
    std::vector<SDL_Rect> rects;
    uint32_t turn = 0;
    for (int64_t baseUs = morvex::testing::monotonicUs();; baseUs += script.lengthUs) {
        for (const RecordedFrame& frame : script.frames) {
            sleepUntilUs(baseUs + frame.atUs);
            SDL_PumpEvents();
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return 0;
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            const std::array<uint32_t, 16> pixelOfColour = turnedPalette(++turn);
            rects.clear();
            for (const Damage& area : frame.areas) {
                convertArea(layout, picture.data(), sourceOf(layout, area), pixelOfColour,
                            static_cast<uint32_t*>(surface->pixels), surface->pitch / 4);
                rects.push_back({area.x, area.y, area.width, area.height});
            }
            SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--present") == 0)
        return presentForEver(readScript(argv[2]));
    return paintOnce();
}
