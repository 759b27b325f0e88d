// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/hidden_window.h"

#include <SDL.h>

#include "hosts/shared/monotonic_clock.h"
#include "hosts/window/sdl_audio.h"
#include "hosts/window/sdl_video.h"

namespace morvex {

bool standStillWhileHidden(MonotonicClock& clock, SdlAudio& audio, const SdlVideo& video,
                           const std::function<bool(const SDL_Event&)>& handle) {
    if (!video.hidden()) return true;
    clock.freeze();
    audio.setPaused(true);
    // A paused device still asks for its buffers; one with nothing to play rests instead.
    audio.restIfSilent();
    bool going = true;
    SDL_Event event;
    while (going && video.isOpen() && video.hidden() && SDL_WaitEvent(&event))
        going = handle(event);
    audio.setPaused(false);
    clock.thaw();
    return going;
}

}  // namespace morvex
