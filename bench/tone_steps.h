// Where the steps of the game's tones begin in what the sound device played. The device plays
// the game's square wave, whose phase runs on by exactly the pitch each sample and carries on
// through a change of pitch: every sign change pins the phase to a narrow range, so a change
// of pitch lies at the samples for which one wave, the old pitch before and the new after,
// explains every sign change of both steps. A start from silence and the first sample of a
// stop's fade are read directly.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/tone_change.h"
#include "platform/tone_synth.h"

namespace morvex::bench {

// One step as the game made it: changes closer than kMergeUs are one step (a stop and the next
// start, a blip under a millisecond), and steps of equal pitch in a row sound as one.
struct ToneStep {
    int hz = 0;
    int64_t stampUs = 0;       // the program time of its first change
    int parts = 1;             // the game's steps it stands for
    int64_t heardSample = -1;  // its first sample in the output; -1 when not found
    // The samples can leave some doubt: its first sample lies within heardSample +- doubt.
    // Close pitches leave the most (600 Hz repeats itself every 80 samples).
    int64_t doubt = 0;
};

inline constexpr int64_t kMergeUs = 2000;

inline std::vector<ToneStep> stepsOf(const std::vector<ToneChange>& changes) {
    std::vector<ToneStep> steps;
    for (size_t i = 0; i < changes.size(); ++i) {
        const bool joined = i > 0 && changes[i].atUs - changes[i - 1].atUs < kMergeUs;
        if (joined && !steps.empty()) {
            steps.back().hz = changes[i].hz;
        } else {
            steps.push_back({changes[i].hz, changes[i].atUs, 1, -1, 0});
        }
        // A step of the same pitch as the one before goes on sounding it.
        while (steps.size() >= 2 && steps[steps.size() - 2].hz == steps.back().hz) {
            steps[steps.size() - 2].parts += steps.back().parts;
            steps.pop_back();
        }
    }
    return steps;
}

namespace detail {

constexpr int64_t kPeriod = kToneSampleRate;  // the wave's phase units per period
constexpr int64_t kHalf = kPeriod / 2;

// A range [lo, hi) of the wave's phase at one sample, unwrapped.
struct PhaseRange {
    int64_t lo = 0, hi = kPeriod * 4;
    bool empty() const { return hi <= lo; }
    // Narrows the range by [a, a + width) taken modulo one period.
    void meet(int64_t a, int64_t width) {
        a = ((a % kPeriod) + kPeriod) % kPeriod;
        const int64_t shift = (lo - a) / kPeriod * kPeriod;
        int64_t best = 0;
        PhaseRange kept{0, 0};
        for (int64_t s = shift - 2 * kPeriod; s <= shift + 2 * kPeriod; s += kPeriod) {
            const PhaseRange cut{std::max(lo, a + s), std::min(hi, a + s + width)};
            if (cut.hi - cut.lo > best) {
                best = cut.hi - cut.lo;
                kept = cut;
            }
        }
        *this = kept;
    }
};

// True when one wave explains the sign of every sample heard in [from, to): one that sounds hz1
// up to sample b and hz2 from b on, with its phase running on through the change.
inline bool oneWave(const std::vector<int16_t>& heard, int64_t from, int64_t to, int hz1, int hz2,
                    int64_t b) {
    PhaseRange range{0, kPeriod};  // the phase at sample `from`
    for (int64_t n = from; n < to; ++n) {
        if (heard[n] == 0) continue;
        // A sample is positive while the phase lies in the first half of the period.
        const int64_t half = heard[n] > 0 ? 0 : kHalf;
        const int64_t advance = (std::min(n, b) - from) * hz1 + std::max<int64_t>(0, n - b) * hz2;
        range.meet(half - advance, kHalf);
        if (range.empty()) return false;
    }
    return true;
}

}  // namespace detail

// Finds the first sample of each step in heard; returns how many could not be found.
inline int placeSteps(std::vector<ToneStep>& steps, const std::vector<int16_t>& heard) {
    using namespace detail;
    const auto size = static_cast<int64_t>(heard.size());
    const int64_t margin = kToneSampleRate * 3 / 2000;  // 1.5 ms: how far a step may have moved
    int missing = 0;
    int64_t cursor = 0;
    for (size_t s = 0; s < steps.size(); ++s) {
        ToneStep& step = steps[s];
        const ToneStep* before = s > 0 ? &steps[s - 1] : nullptr;
        const int64_t guess =
            before && before->heardSample >= 0
                ? before->heardSample + toneSampleAt(step.stampUs - before->stampUs)
                : cursor;
        if (!before || before->hz == 0) {
            if (step.hz == 0) continue;
            // From silence: the first sample that sounds.
            int64_t n = std::max(cursor, guess - kToneSampleRate / 20);
            while (n < size && heard[n] == 0) ++n;
            if (n < size) step.heardSample = n;
        } else if (step.hz == 0) {
            // A stop: the first sample below full strength.
            int64_t n = std::max(cursor, guess - margin);
            while (n < size && std::abs(heard[n]) == kToneAmplitude) ++n;
            if (n < size) step.heardSample = n;
        } else if (before->heardSample >= 0) {
            // A change of pitch: the samples at which it may have come for one wave to explain
            // both steps.
            const int64_t from = before->heardSample + kToneSampleRate / 2000;
            const int64_t nextStamp =
                s + 1 < steps.size() ? steps[s + 1].stampUs : step.stampUs + 10000;
            const int64_t to = std::min(
                size,
                std::max(guess + margin, guess + toneSampleAt(nextStamp - step.stampUs) - margin));
            int64_t first = -1, last = -1;
            for (int64_t b = std::max(from, guess - margin); b <= guess + margin && b < to; ++b) {
                if (!oneWave(heard, from, to, before->hz, step.hz, b)) continue;
                if (first < 0) first = b;
                last = b;
            }
            if (first >= 0) {
                step.heardSample = (first + last) / 2;
                step.doubt = (last - first + 1) / 2;
            }
        }
        if (step.heardSample < 0) {
            ++missing;
            step.heardSample = guess;
        }
        cursor = step.heardSample;
    }
    return missing;
}

}  // namespace morvex::bench
