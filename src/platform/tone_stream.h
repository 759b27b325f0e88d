// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker's sound as a sound device plays it: tone changes stamped with the program clock on
// the game's thread, rendered on the device's thread a fixed latency later, so that a 7 ms step
// lasts 7 ms in the output and not one device buffer.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/tone_change.h"
#include "platform/tone_synth.h"

namespace morvex {

class ToneStream {
  public:
    // Every change sounds this long after the program made it: long enough that it has arrived
    // before the buffer that plays it is filled, whatever the device's buffer and its jitter.
    static constexpr int64_t kLatencyUs = 40000;
    // The device's clock and the program's drift apart slowly; past a bound they are tied anew,
    // at once while all is silent, and while a tone sounds by at most 1/kSlewDivisor of each
    // buffer's length, so that no step of a sounding sequence is bent by more than that. A device
    // ahead of the program's clock would soon play a change before it is made: kResyncSamples.
    // One behind it only lets the sound lag its picture, which the ear forgives far longer
    // (a sound late by up to about 125 ms goes unnoticed), so that a device that falls behind
    // little by little, as one that paces itself by sleeping does, bends no step of a sequence
    // that sounds for seconds: kLagSamples, 100 ms of latency in all.
    static constexpr int64_t kResyncSamples = kToneSampleRate / 50;
    static constexpr int64_t kLagSamples = 3 * kResyncSamples;
    static constexpr int64_t kSlewDivisor = 64;

    explicit ToneStream(int amplitude = kToneAmplitude) : synth_(amplitude) {}

    // From the game's thread: from atUs of the program clock on, sound hz (0: silence).
    void setTone(int64_t atUs, int hz);
    // From the device's thread: the next count samples, asked for at nowUs of the program clock.
    void fill(int64_t nowUs, int16_t* out, size_t count);

    // From the game's thread: nothing sounds, nor is waiting to, as of the last buffer filled. A
    // device may then rest, asking for nothing.
    bool silent();
    // From the game's thread, before a rested device asks again: its clock is tied to the
    // program's anew at its next buffer, so that the next tone keeps the fixed latency however
    // long it rested.
    void wake();

  private:
    std::mutex mutex_;
    std::array<ToneChange, 256> queue_{};
    size_t queued_ = 0;
    bool silent_ = true;  // as of the last fill
    bool retie_ = false;  // tie the clocks anew at the next fill

    // Owned by the device's thread.
    ToneSynth synth_;
    bool anchored_ = false;
    // The program time whose sound the synthesiser's sample 0 carries.
    int64_t originUs_ = 0;
};

}  // namespace morvex
