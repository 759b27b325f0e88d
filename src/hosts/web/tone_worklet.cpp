// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/web/tone_worklet.h"

#include <algorithm>

extern "C" {

morvex::ToneWorklet* toneWorkletCreate() {
    return new morvex::ToneWorklet;
}

void toneWorkletSetTone(morvex::ToneWorklet* worklet, double atUs, int hz) {
    worklet->stream.setTone(static_cast<int64_t>(atUs), hz);
}

const int16_t* toneWorkletFill(morvex::ToneWorklet* worklet, double nowUs, int count) {
    // A count of 2000 becomes 1024, the buffer's size; a negative one becomes 0 rather than a huge
    // size_t.
    const int n = std::clamp(count, 0, morvex::ToneWorklet::kMaxSamples);
    worklet->stream.fill(static_cast<int64_t>(nowUs), worklet->samples.data(),
                         static_cast<size_t>(n));
    // This is the worklet's own buffer, which the next fill reuses: read the samples before then.
    return worklet->samples.data();
}

}  // extern "C"
