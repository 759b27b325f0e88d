// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/tone_stream.h"

#include <algorithm>

namespace morvex {

void ToneStream::setTone(int64_t atUs, int hz) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A device that has stalled must not lose the latest change, a stop above all.
    if (queued_ == queue_.size()) --queued_;
    queue_[queued_++] = {atUs, hz};
}

bool ToneStream::silent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return silent_ && queued_ == 0;
}

void ToneStream::wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    retie_ = true;
}

void ToneStream::fill(int64_t nowUs, int16_t* out, size_t count) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (retie_ && synth_.silent()) anchored_ = false;
        retie_ = false;
    }
    // This buffer begins with the sound of the program time kLatencyUs ago.
    const int64_t heardUs = nowUs - kLatencyUs;
    const int64_t driftSamples = synth_.position() - toneSampleAt(heardUs - originUs_);
    const bool beyond = driftSamples > kResyncSamples || driftSamples < -kLagSamples;
    if (!anchored_ || (beyond && synth_.silent())) {
        originUs_ = heardUs - synth_.position() * 1000000 / kToneSampleRate;
        anchored_ = true;
    } else if (beyond) {
        // Only what lies beyond the tolerance is taken back, a little per buffer.
        const int64_t excess =
            driftSamples > 0 ? driftSamples - kResyncSamples : driftSamples + kLagSamples;
        const int64_t slewUs =
            static_cast<int64_t>(count) * 1000000 / kToneSampleRate / kSlewDivisor;
        originUs_ -= std::clamp(excess * 1000000 / kToneSampleRate, -slewUs, slewUs);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < queued_; ++i)
            synth_.setTone(toneSampleAt(queue_[i].atUs - originUs_), queue_[i].hz);
        queued_ = 0;
    }
    synth_.render(out, count);
    std::lock_guard<std::mutex> lock(mutex_);
    silent_ = synth_.silent();
}

}  // namespace morvex
