// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker's sound in the page's audio worklet: the desktop's tone stream in a small module of
// its own, which the worklet's script drives through these functions.
#pragma once
#include <array>
#include <cstdint>

#include "platform/tone_stream.h"

namespace morvex {

struct ToneWorklet {
    // The most samples asked for at once: browsers render 128 at a time.
    static constexpr int kMaxSamples = 1024;
    ToneStream stream;
    std::array<int16_t, kMaxSamples> samples{};
};

}  // namespace morvex

extern "C" {
morvex::ToneWorklet* toneWorkletCreate();
// From atUs of the program clock on, sound hz (0: silence).
void toneWorkletSetTone(morvex::ToneWorklet* worklet, double atUs, int hz);
// Renders count samples (at most kMaxSamples), asked for at nowUs of the program clock, and
// returns where they are.
const int16_t* toneWorkletFill(morvex::ToneWorklet* worklet, double nowUs, int count);
}
