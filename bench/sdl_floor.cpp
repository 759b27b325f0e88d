// SPDX-License-Identifier: GPL-2.0-or-later
// The least start-up through the distribution's SDL: video started, a window of the game's default
// size made and its surface filled and shown once, as the game's first frame is, and nothing
// else (no sound, no controllers, no files). What it takes to paint is the floor under the
// game's start-up with this SDL on this machine.
#include <SDL.h>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    // As the game: X's own window surface in shared memory, not a texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          1280, 960, SDL_WINDOW_RESIZABLE);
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
