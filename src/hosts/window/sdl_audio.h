// SPDX-License-Identifier: GPL-2.0-or-later
// The real game's speaker: the tone stream played through an SDL audio device at 48 kHz. The
// device is opened once the window shows (or by an earlier tone); without one the game is silent.
// A device with nothing to play for a while rests, and the next tone wakes it.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <thread>

#include "hosts/shared/monotonic_clock.h"
#include "platform/tone_stream.h"

namespace morvex {

// The calls that open and close a sound device: SDL's own, or a test's.
struct AudioDeviceCalls {
    std::function<SDL_AudioDeviceID(const SDL_AudioSpec& wanted)> open;
    std::function<void(SDL_AudioDeviceID device)> close;
    static AudioDeviceCalls sdl();
};

class SdlAudio {
  public:
    // volumePercent: of full scale, 0..100.
    SdlAudio(const MonotonicClock& clock, int volumePercent,
             AudioDeviceCalls calls = AudioDeviceCalls::sdl());
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device, the first time only.
    void open();
    // From atUs of the program clock on, sound hz (0: silence).
    void setTone(int64_t atUs, int hz);
    // Paused, the device plays silence and the tone stream stands still with the program clock.
    void setPaused(bool paused);
    // Lets the device rest once nothing has sounded for a while as of nowUs.
    void restIfQuiet(int64_t nowUs);
    // Lets the device rest now if nothing sounds. The device closes meanwhile, on a thread of
    // its own: the game does not wait for it.
    void restIfSilent();

  private:
    void openDevice();
    // Returns once a device that was resting has closed.
    void finishClosing();
    static void SDLCALL fillBuffer(void* self, Uint8* stream, int length);

    const MonotonicClock& clock_;
    AudioDeviceCalls calls_;
    std::thread closing_;  // the close of a resting device, while it lasts
    bool opened_ = false;  // opening was tried
    bool initialised_ = false;
    bool paused_ = false;
    SDL_AudioDeviceID device_ = 0;
    bool resting_ = false;  // closed for want of anything to play
    int64_t lastChangeUs_ = 0;
    int lastHz_ = 0;  // as last handed to the stream
    ToneStream stream_;
};

}  // namespace morvex
