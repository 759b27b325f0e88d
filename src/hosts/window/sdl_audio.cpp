// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/sdl_audio.h"

#include "hosts/shared/quiet_standard_error.h"

namespace morvex {

namespace {

// 960 samples at 48 kHz: a buffer of 20 ms, half the stream's latency, which leaves the other
// half for the device's jitter. Each buffer wakes the sound thread while the device is open, in
// silence too: half as many buffers as at 10 ms halve what the thread costs. A whole number of
// milliseconds lets a device that paces itself by sleeping (SDL's disk writer) keep time.
constexpr Uint16 kBufferSamples = 960;
// How long after the last tone change the device goes on asking for silence before it rests: a
// resting device costs no wake-up at all, and waking it keeps every tone on its stamp, but the
// screens that sound often (a falling piece's moves, the options screen's clicks) keep it going.
constexpr int64_t kRestAfterUs = 2000000;

}  // namespace

AudioDeviceCalls AudioDeviceCalls::sdl() {
    return {[](const SDL_AudioSpec& wanted) {
                SDL_AudioSpec obtained{};
                return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
            },
            [](SDL_AudioDeviceID device) { SDL_CloseAudioDevice(device); }};
}

SdlAudio::SdlAudio(const MonotonicClock& clock, int volumePercent, AudioDeviceCalls calls)
    : clock_(clock), calls_(std::move(calls)), stream_(toneAmplitudeOf(volumePercent)) {}

void SdlAudio::open() {
    if (opened_) return;
    opened_ = true;
    // No sound system, or no device: the game plays silent and says nothing about it, nor lets
    // the sound libraries that SDL tries in turn complain.
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    initialised_ = true;
    openDevice();
}

void SdlAudio::openDevice() {
    SDL_AudioSpec wanted{};
    wanted.freq = kToneSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = &SdlAudio::fillBuffer;
    wanted.userdata = this;
    device_ = calls_.open(wanted);
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
}

void SdlAudio::finishClosing() {
    if (closing_.joinable()) closing_.join();
}

void SdlAudio::setPaused(bool paused) {
    paused_ = paused;
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

SdlAudio::~SdlAudio() {
    finishClosing();
    if (device_ != 0) calls_.close(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::setTone(int64_t atUs, int hz) {
    // Until a tone has sounded all is silent: a stop needs no device.
    if (hz > 0) open();
    if (resting_ && hz > 0) {
        // The stream ties its clock to the program's anew at the device's first buffer, so
        // that the tone sounds the fixed latency after its stamp, as it would have; the buffer
        // is the new device's, once the old one can ask for none. One device call at a time:
        // the new device opens once the old one has closed.
        finishClosing();
        stream_.wake();
        openDevice();
        resting_ = false;
    }
    if (device_ == 0) return;
    // A stop where nothing sounds changes nothing, and must not keep the device from resting:
    // the options screen stops the speaker at every frame.
    if (hz == 0 && lastHz_ == 0) return;
    stream_.setTone(atUs, hz);
    lastHz_ = hz;
    lastChangeUs_ = atUs;
}

// SDL's sound thread asks for a buffer every 20 ms for as long as the device is open, paused or
// not: only a closed device costs nothing.
void SdlAudio::restIfQuiet(int64_t nowUs) {
    if (nowUs - lastChangeUs_ >= kRestAfterUs) restIfSilent();
}

void SdlAudio::restIfSilent() {
    if (device_ == 0 || lastHz_ != 0 || !stream_.silent()) return;
    // SDL's close waits for its sound thread to end, and then as long again as two buffers take
    // to play, for them to drain: 40 to 60 ms, which would hold the picture and the keys.
    closing_ = std::thread(calls_.close, device_);
    device_ = 0;
    resting_ = true;
}

void SDLCALL SdlAudio::fillBuffer(void* self, Uint8* stream, int length) {
    auto* audio = static_cast<SdlAudio*>(self);
    audio->stream_.fill(audio->clock_.nowUs(), reinterpret_cast<int16_t*>(stream),
                        static_cast<size_t>(length) / sizeof(int16_t));
}

}  // namespace morvex
