// The speaker's sound: a square wave at a modest volume that follows stamped tone changes, with
// a short ramp at each start and stop so that nothing clicks. The SDL host streams it; the
// headless runner renders a whole tone log with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/tone_change.h"

namespace morvex {

// 48 kHz divides into whole milliseconds, so a 7 ms step is exactly 336 samples.
inline constexpr int kToneSampleRate = 48000;

class ToneSynth {
public:
    // From sample index atSample on, sound hz (0: silence).
    void setTone(int64_t atSample, int hz);
    // Renders the next count samples, applying the changes whose time has come.
    void render(int16_t* out, size_t count);
    int64_t position() const { return position_; }

private:
    struct Pending {
        int64_t atSample;
        int hz;
    };
    std::vector<Pending> pending_;
    int64_t position_ = 0;
    int hz_ = 0;
    double phase_ = 0.0;
    double gain_ = 0.0;
};

// The whole log rendered from time 0 to endUs, as mono samples at kToneSampleRate.
std::vector<int16_t> renderToneLog(const std::vector<ToneChange>& log, int64_t endUs);

}  // namespace morvex
