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
// The first step is looked for where the first sound of heard puts it; each later one where the
// step before it puts it, so that a stream that has been moved is followed.
inline int placeSteps(std::vector<ToneStep>& steps, const std::vector<int16_t>& heard) {
    using namespace detail;
    if (steps.empty()) return 0;
    const int64_t heardStart = firstSound(heard);
    const int64_t idealStart = firstSound(renderToneLog(
        [&] {
            std::vector<ToneChange> all;
            for (const ToneStep& s : steps)
                all.insert(all.end(), s.changes.begin(), s.changes.end());
            return all;
        }(),
        steps.back().stampUs + 100000));
    if (heardStart < 0 || idealStart < 0) return static_cast<int>(steps.size());
    int64_t shift = heardStart - idealStart;
    const auto size = static_cast<int64_t>(heard.size());
    ToneSynth synth;
    std::vector<int16_t> scratch;
    int missing = 0;
    for (size_t s = 0; s < steps.size(); ++s) {
        ToneStep& step = steps[s];
        // Up to where the step may begin, nothing changes: bring the synthesiser there.
        const int64_t from =
            std::clamp(step.idealSample + shift - kSearchSamples, synth.position(), size);
        scratch.resize(static_cast<size_t>(from - synth.position()));
        synth.render(scratch.data(), scratch.size());
        const int64_t nextIdeal =
            s + 1 < steps.size() ? steps[s + 1].idealSample : step.idealSample + kToneSampleRate;
        // Checked up to where the next step may begin at the earliest, and at least a few ramps.
        const int64_t end = std::min(size, std::max(step.idealSample + shift + kLeastCheckSamples,
                                                    nextIdeal + shift - kGroupSamples));
        // Changes of one step may round to samples one apart or not, as the device's clock
        // falls: the audio path converts each stamp to a sample on its own.
        const std::vector<int64_t> aparts =
            step.changes.size() > 1 ? std::vector<int64_t>{0, -1, 1} : std::vector<int64_t>{0};
        bool found = false;
        int64_t apart = 0;
        for (int64_t d = 0; d <= kSearchSamples && !found; ++d) {
            for (const int64_t tried : {shift + d, shift - d}) {
                if (step.idealSample + tried < from) continue;
                for (const int64_t a : aparts) {
                    if (!agrees(synth, step, tried, a, heard, end, scratch)) continue;
                    shift = tried;
                    apart = a;
                    found = true;
                    break;
                }
                if (found) break;
            }
        }
        if (!found) ++missing;
        step.heardSample = found ? step.idealSample + shift : -1;
        for (size_t c = 0; c < step.changes.size(); ++c)
            synth.setTone(toneSampleAt(step.changes[c].atUs) + shift + (c ? apart : 0),
                          step.changes[c].hz);
    }
    return missing;
}

}  // namespace morvex::bench
