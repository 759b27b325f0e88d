#include "platform/tone_synth.h"

#include <algorithm>

namespace morvex {

namespace {
constexpr double kAmplitude = 0.18 * 32767.0;
// About a millisecond from silence to full volume and back.
constexpr double kRampPerSample = 1.0 / 48.0;
}  // namespace

void ToneSynth::setTone(int64_t atSample, int hz) {
    pending_.push_back({std::max(atSample, position_), hz});
}

void ToneSynth::render(int16_t* out, size_t count) {
    size_t next = 0;
    for (size_t i = 0; i < count; ++i) {
        while (next < pending_.size() && pending_[next].atSample <= position_) hz_ = pending_[next++].hz;
        const double target = hz_ > 0 ? 1.0 : 0.0;
        if (gain_ < target) gain_ = std::min(target, gain_ + kRampPerSample);
        if (gain_ > target) gain_ = std::max(target, gain_ - kRampPerSample);
        if (hz_ > 0) {
            phase_ += static_cast<double>(hz_) / kToneSampleRate;
            if (phase_ >= 1.0) phase_ -= static_cast<int>(phase_);
        }
        const double wave = phase_ < 0.5 ? 1.0 : -1.0;
        out[i] = static_cast<int16_t>(wave * gain_ * kAmplitude);
        ++position_;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(next));
}

std::vector<int16_t> renderToneLog(const std::vector<ToneChange>& log, int64_t endUs) {
    ToneSynth synth;
    for (const ToneChange& change : log)
        synth.setTone(change.atUs * kToneSampleRate / 1000000, change.hz);
    std::vector<int16_t> samples(static_cast<size_t>(std::max<int64_t>(0, endUs) * kToneSampleRate / 1000000));
    synth.render(samples.data(), samples.size());
    return samples;
}

}  // namespace morvex
