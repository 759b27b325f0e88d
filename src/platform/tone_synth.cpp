// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/tone_synth.h"

#include <algorithm>

namespace morvex {

void ToneSynth::setTone(int64_t atSample, int hz) {
    const Pending change{std::max(atSample, position_), std::max(hz, 0)};
    // Changes normally come in time order; one that does not still keeps the list sorted, and
    // among changes of the same sample the later call wins.
    const auto at =
        std::upper_bound(pending_.begin(), pending_.end(), change.atSample,
                         [](int64_t sample, const Pending& p) { return sample < p.atSample; });
    pending_.insert(at, change);
}

void ToneSynth::apply(int hz) {
    // A tone that starts from silence starts at the beginning of its period; a change of pitch
    // while sounding goes on from where the wave stands.
    if (hz > 0 && gain_ == 0) phase_ = 0;
    if (hz > 0) pitchSamples_ = 0;
    stopWhenHeard_ = hz == 0 && hz_ > 0 && !heard();
    if (!stopWhenHeard_) hz_ = hz;
}

bool ToneSynth::heard() const {
    return gain_ == kToneRampSamples && pitchSamples_ == kToneRampSamples;
}

void ToneSynth::render(int16_t* out, size_t count) {
    size_t next = 0;
    for (size_t i = 0; i < count; ++i) {
        while (next < pending_.size() && pending_[next].atSample <= position_)
            apply(pending_[next++].hz);
        if (hz_ > 0) {
            gain_ = std::min(gain_ + 1, kToneRampSamples);
            pitchSamples_ = std::min(pitchSamples_ + 1, kToneRampSamples);
            lastSign_ = phase_ * 2 < kToneSampleRate ? 1 : -1;
            phase_ = (phase_ + hz_) % kToneSampleRate;
            if (stopWhenHeard_ && heard()) {
                hz_ = 0;
                stopWhenHeard_ = false;
            }
        } else {
            gain_ = std::max(gain_ - 1, 0);
        }
        out[i] = static_cast<int16_t>(lastSign_ * amplitude_ * gain_ / kToneRampSamples);
        ++position_;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(next));
}

std::vector<int16_t> renderToneLog(const std::vector<ToneChange>& log, int64_t endUs,
                                   int amplitude) {
    ToneSynth synth(amplitude);
    for (const ToneChange& change : log) synth.setTone(toneSampleAt(change.atUs), change.hz);
    std::vector<int16_t> samples(static_cast<size_t>(toneSampleAt(std::max<int64_t>(0, endUs))));
    synth.render(samples.data(), samples.size());
    return samples;
}

}  // namespace morvex
