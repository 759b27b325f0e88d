// The real game's speaker: the tone stream played through an SDL audio device at 48 kHz. The
// device is opened once the window shows (or by an earlier tone); without one the game is silent.
// A device with nothing to play for a while rests, and the next tone wakes it.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/sdl/monotonic_clock.h"
#include "platform/tone_stream.h"

namespace morvex {

class SdlAudio {
  public:
    // volumePercent: of full scale, 0..100.
    SdlAudio(const MonotonicClock& clock, int volumePercent);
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
    // Lets the device rest now if nothing sounds.
    void restIfSilent();

  private:
    void openDevice();
    static void SDLCALL fillBuffer(void* self, Uint8* stream, int length);

    const MonotonicClock& clock_;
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
