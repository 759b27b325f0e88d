// SPDX-License-Identifier: GPL-2.0-or-later
// Where each of the game's tone changes landed in what the sound device played, to the sample.
// The audio path renders with the game's own synthesiser, so what it wrote is that synthesiser's
// output for the same changes, each at some sample. The ideal output puts every change at its
// stamp; the two agree sample for sample once the whole stream is shifted by one offset (the
// device's start and the fixed latency), except where a change moved. Each change is found by
// rendering it at samples around where it belongs, nearest first, until the rendering agrees
// with every written sample up to the next change.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/tone_change.h"
#include "platform/tone_synth.h"

namespace morvex::bench {

// Changes closer than this many samples (a stop and the next start, a blip) are placed together,
// as one step: the audio path moves them together or not at all.
inline constexpr int64_t kGroupSamples = kToneRampSamples;
// How far from where it belongs a step is looked for.
inline constexpr int64_t kSearchSamples = kToneSampleRate / 20;
// The least number of samples a placement is checked against, so that a change that does not
// show at once (a stop waits until its pitch has sounded a ramp's length) is still pinned.
inline constexpr int64_t kLeastCheckSamples = 4 * kToneRampSamples;

// One step as the game made it: one change, or a few within kGroupSamples of each other.
struct ToneStep {
    int64_t stampUs = 0;  // the program time of its first change
    int64_t idealSample = 0;
    std::vector<ToneChange> changes;
    int hz = 0;                // the pitch it leaves sounding
    bool audible = false;      // it changes what sounds
    int64_t heardSample = -1;  // where its first change landed in the output; -1: not found
};

inline std::vector<ToneStep> stepsOf(const std::vector<ToneChange>& changes) {
    std::vector<ToneStep> steps;
    int sounding = 0;
    for (const ToneChange& change : changes) {
        const int64_t at = toneSampleAt(change.atUs);
        if (steps.empty() || at - steps.back().idealSample >= kGroupSamples)
            steps.push_back({change.atUs, at, {}, 0, false, -1});
        steps.back().changes.push_back(change);
        steps.back().hz = change.hz;
    }
    for (ToneStep& step : steps) {
        step.audible = step.hz != sounding || step.changes.size() > 1;
        sounding = step.hz;
    }
    return steps;
}

namespace detail {

// The synthesiser from its place on, with the step's changes put `shift` samples after their
// ideal place (those after the first `apart` samples more), agrees with heard over
// [synth.position(), end).
inline bool agrees(ToneSynth synth, const ToneStep& step, int64_t shift, int64_t apart,
                   const std::vector<int16_t>& heard, int64_t end, std::vector<int16_t>& scratch) {
    for (size_t c = 0; c < step.changes.size(); ++c)
        synth.setTone(toneSampleAt(step.changes[c].atUs) + shift + (c ? apart : 0),
                      step.changes[c].hz);
    const int64_t from = synth.position();
    if (end <= from) return true;
    scratch.resize(static_cast<size_t>(end - from));
    synth.render(scratch.data(), scratch.size());
    return std::memcmp(scratch.data(), heard.data() + from, scratch.size() * sizeof(int16_t)) == 0;
}

// The first sample that is not silent, or -1.
inline int64_t firstSound(const std::vector<int16_t>& samples) {
    for (size_t n = 0; n < samples.size(); ++n)
        if (samples[n] != 0) return static_cast<int64_t>(n);
    return -1;
}

}  // namespace detail

// Finds where each step landed in heard (as heardSample); returns how many could not be found.
// The first step is looked for where the first sound of heard puts it, each later one nearest
// where the step before it landed. A square wave leaves some placements unproven at first: moved
// by a sample, a change of pitch alters only the wave's phase, which shows at a later edge. So a
// step that nothing explains sends the search back to the steps before it, to their next
// placements, up to kBacktrackSteps steps back; past that it is counted as not found.
inline constexpr size_t kBacktrackSteps = 8;

inline int placeSteps(std::vector<ToneStep>& steps, const std::vector<int16_t>& heard) {
    using namespace detail;
    if (steps.empty()) return 0;
    std::vector<ToneChange> all;
    for (const ToneStep& s : steps) all.insert(all.end(), s.changes.begin(), s.changes.end());
    const int64_t heardStart = firstSound(heard);
    const int64_t idealStart = firstSound(renderToneLog(all, steps.back().stampUs + 100000));
    if (heardStart < 0 || idealStart < 0) return static_cast<int>(steps.size());
    const auto size = static_cast<int64_t>(heard.size());

    // The search's state at each step: the synthesiser brought up to where the step may begin,
    // and the next placement to try.
    struct Level {
        ToneSynth synth;
        int64_t around = 0, from = 0, end = 0;
        int64_t nextD = 0;
        int nextSign = 1;
        size_t nextApart = 0;
        int64_t shift = 0, apart = 0;
        bool forced = false;  // given up on: placed where the step before puts it
    };
    std::vector<Level> levels(steps.size() + 1);
    std::vector<char> givenUp(steps.size(), 0);
    std::vector<int16_t> scratch;
    const auto enter = [&](size_t k, ToneSynth synth, int64_t around) {
        Level& level = levels[k];
        const ToneStep& step = steps[k];
        level.around = around;
        level.from = std::clamp(step.idealSample + around - kSearchSamples, synth.position(), size);
        scratch.resize(static_cast<size_t>(level.from - synth.position()));
        synth.render(scratch.data(), scratch.size());
        level.synth = synth;
        const int64_t nextIdeal =
            k + 1 < steps.size() ? steps[k + 1].idealSample : step.idealSample + kToneSampleRate;
        // Checked up to where the next step may begin at the earliest, and at least a few ramps.
        level.end = std::min(size, std::max(step.idealSample + around + kLeastCheckSamples,
                                            nextIdeal + around - kGroupSamples));
        level.nextD = 0;
        level.nextSign = 1;
        level.nextApart = 0;
        level.forced = givenUp[k] != 0;
    };
    // The next placement of step k that agrees with heard, nearest first; false when none is left.
    const auto nextPlacement = [&](size_t k) {
        Level& level = levels[k];
        const ToneStep& step = steps[k];
        // Changes of one step may round to samples one apart or not, as the device's clock
        // falls: the audio path converts each stamp to a sample on its own.
        const size_t aparts = step.changes.size() > 1 ? 3 : 1;
        constexpr int64_t kApart[] = {0, -1, 1};
        for (; level.nextD <= kSearchSamples; ++level.nextD, level.nextSign = 1) {
            for (; level.nextSign >= -1; level.nextSign -= 2) {
                if (level.nextD == 0 && level.nextSign < 0) continue;
                const int64_t tried = level.around + level.nextSign * level.nextD;
                if (step.idealSample + tried < level.from) continue;
                for (; level.nextApart < aparts; ++level.nextApart) {
                    const int64_t a = kApart[level.nextApart];
                    if (!agrees(level.synth, step, tried, a, heard, level.end, scratch)) continue;
                    level.shift = tried;
                    level.apart = a;
                    ++level.nextApart;
                    return true;
                }
                level.nextApart = 0;
            }
        }
        return false;
    };
    const auto next = [&](size_t k) {
        ToneSynth synth = levels[k].synth;
        for (size_t c = 0; c < steps[k].changes.size(); ++c)
            synth.setTone(toneSampleAt(steps[k].changes[c].atUs) + levels[k].shift +
                              (c ? levels[k].apart : 0),
                          steps[k].changes[c].hz);
        if (k + 1 < steps.size()) enter(k + 1, synth, levels[k].shift);
    };

    enter(0, ToneSynth{}, heardStart - idealStart);
    size_t k = 0, furthest = 0;
    while (k < steps.size()) {
        furthest = std::max(furthest, k);
        Level& level = levels[k];
        if (level.forced) {
            level.shift = level.around;
            level.apart = 0;
            next(k++);
            continue;
        }
        if (nextPlacement(k)) {
            next(k++);
            continue;
        }
        if (k > 0 && k + kBacktrackSteps > furthest) {
            --k;  // the step before, at its next placement
            continue;
        }
        // Nothing explains the furthest step: give it up and go on from there.
        givenUp[furthest] = 1;
        k = furthest > kBacktrackSteps ? furthest - kBacktrackSteps : 0;
        ToneSynth synth = levels[k].synth;
        enter(k, synth, levels[k].around);
    }
    int missing = 0;
    for (size_t s = 0; s < steps.size(); ++s) {
        steps[s].heardSample = givenUp[s] ? -1 : steps[s].idealSample + levels[s].shift;
        missing += givenUp[s];
    }
    return missing;
}

}  // namespace morvex::bench
