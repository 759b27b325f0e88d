// SPDX-License-Identifier: GPL-2.0-or-later
// While nobody can see the window, the program stands still: its clock frozen, its sound
// paused (a device with nothing to play resting), and the window's events handed on until it
// shows again.
#pragma once
#include <functional>

union SDL_Event;

namespace morvex {

class MonotonicClock;
class SdlAudio;
class SdlVideo;

// Waits while video is open and hidden, handing each event to handle, which returns false to
// stop waiting; returns false when it did.
bool standStillWhileHidden(MonotonicClock& clock, SdlAudio& audio, const SdlVideo& video,
                           const std::function<bool(const SDL_Event&)>& handle);

}  // namespace morvex
