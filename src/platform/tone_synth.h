// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker's sound: a square wave at a modest volume that follows stamped tone changes, with
// a short ramp at each start and stop so that nothing clicks. The SDL host streams it; the
// headless runner renders a whole tone log with it, so both sound alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/tone_change.h"

namespace morvex {

// 48 kHz divides into whole milliseconds, so a 7 ms step is exactly 336 samples.
inline constexpr int kToneSampleRate = 48000;
// The loudest sample of the square wave at a volume in percent of full scale.
inline constexpr int kToneFullScale = 32767;
constexpr int toneAmplitudeOf(int volumePercent) {
    return (kToneFullScale * volumePercent + 50) / 100;
}
// By default well below full scale, like a small speaker.
inline constexpr int kDefaultVolumePercent = 18;
inline constexpr int kToneAmplitude = toneAmplitudeOf(kDefaultVolumePercent);
// Samples over which a tone rises from silence or sinks back to it: one millisecond. A pitch
// stopped before it has sounded that long still sounds that long, at full volume once risen,
// before it sinks: started and stopped at once it is heard as a short tick, as the speaker's
// cone moved once for it. So are the options screen's click, stopped at the end of its frame,
// and the emptied row's tone, which starts right where the clearing effect's last tone stops.
inline constexpr int kToneRampSamples = 48;

// The sample index at which a change stamped atUs on a clock that started at sample 0 falls.
constexpr int64_t toneSampleAt(int64_t atUs) {
    return atUs * kToneSampleRate / 1000000;
}

class ToneSynth {
  public:
    explicit ToneSynth(int amplitude = kToneAmplitude) : amplitude_(amplitude) {
        pending_.reserve(256);
    }

    // From sample index atSample on, sound hz (0: silence). A time already rendered means now.
    void setTone(int64_t atSample, int hz);
    // Renders the next count samples, applying the changes whose time has come.
    void render(int16_t* out, size_t count);
    // The index of the next sample that render writes.
    int64_t position() const { return position_; }
    // Nothing sounds and nothing is waiting to: a moment at which the timing may be moved.
    bool silent() const { return hz_ == 0 && gain_ == 0 && pending_.empty(); }
    // Two synthesisers in the same state sound the same from here on.
    bool operator==(const ToneSynth&) const = default;

  private:
    struct Pending {
        int64_t atSample;
        int hz;
        bool operator==(const Pending&) const = default;
    };
    void apply(int hz);
    // The pitch has sounded a ramp's length at full volume: a stop may begin to sink it.
    bool heard() const;

    int amplitude_;
    std::vector<Pending> pending_;
    int64_t position_ = 0;
    int hz_ = 0;
    // The wave's place in its period, in units of 1/kToneSampleRate of a period: exact, so that
    // a tone whose period divides a step ends that step on a period boundary.
    int64_t phase_ = 0;
    // Volume from 0 to kToneRampSamples.
    int gain_ = 0;
    // The sign of the last sample: a stopped tone sinks from where it stood, in one smooth slope.
    int lastSign_ = 1;
    // Samples the current pitch has sounded, up to kToneRampSamples.
    int pitchSamples_ = 0;
    // A stop came before the pitch had sounded a ramp's length: it sinks once it has.
    bool stopWhenHeard_ = false;
};

// The whole log rendered from time 0 to endUs, as mono samples at kToneSampleRate.
std::vector<int16_t> renderToneLog(const std::vector<ToneChange>& log, int64_t endUs,
                                   int amplitude = kToneAmplitude);

}  // namespace morvex
