// SPDX-License-Identifier: GPL-2.0-or-later
// Tone timing: the row-clear effects in the real window with SDL's disk audio driver, every tone
// change the game made placed in the samples it wrote (tone_steps.h), against its stamp.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "game_run.h"
#include "parts.h"
#include "scratch.h"
#include "tests/read_file.h"
#include "tone_steps.h"

namespace morvex::bench {

namespace {

using testing::readFile;

// How far the steps of one effect landed from their stamps plus the stream's one offset, in
// samples, and how far each step's length differs from the stamped one.
struct StepErrors {
    std::vector<double> offSamples, lengthSamples;
};

double worstOf(const std::vector<double>& v) {
    double w = 0;
    for (double e : v) w = std::max(w, std::fabs(e));
    return w;
}

// The effects program's "tone US HZ" lines.
std::vector<ToneChange> readToneChanges(const std::string& path) {
    std::vector<ToneChange> changes;
    std::istringstream in(readFile(path));
    std::string word;
    long long us;
    int hz;
    while (in >> word >> us >> hz) changes.push_back({us, hz});
    return changes;
}

// The disk driver's file: 16-bit samples.
std::vector<int16_t> readSamples(const std::string& path) {
    const std::string raw = readFile(path);
    std::vector<int16_t> heard(raw.size() / 2);
    std::copy_n(raw.data(), heard.size() * 2, reinterpret_cast<char*>(heard.data()));
    return heard;
}

double shiftOf(const ToneStep& step) {
    return static_cast<double>(step.heardSample - step.idealSample);
}

// The one offset of the whole stream: where the device started and the fixed latency.
double streamOffset(const std::vector<ToneStep>& steps) {
    std::vector<double> shifts;
    for (const ToneStep& step : steps)
        if (step.audible && step.heardSample >= 0) shifts.push_back(shiftOf(step));
    return std::round(median(shifts));
}

// The Regular effect's pitches lie 20 Hz apart from 520 to 700 Hz; the fanfare begins with 100 Hz
// and runs to the next stop. A stop belongs to the effect it ends.
void sortErrors(const std::vector<ToneStep>& steps, double offset, StepErrors& regular,
                StepErrors& fanfare) {
    bool inFanfare = false, previousInFanfare = false;
    const ToneStep* previous = nullptr;
    for (const ToneStep& step : steps) {
        if (step.hz == 100) inFanfare = true;
        const bool regularPitch = step.hz >= 520 && step.hz <= 700 && step.hz % 20 == 0;
        const bool counted = step.audible && step.heardSample >= 0 &&
                             (inFanfare || regularPitch || (step.hz == 0 && previous));
        const bool fanfareStep = inFanfare || (step.hz == 0 && previousInFanfare);
        if (counted) {
            StepErrors& errors = fanfareStep ? fanfare : regular;
            errors.offSamples.push_back(shiftOf(step) - offset);
            if (previous && previous->hz != 0)
                errors.lengthSamples.push_back(shiftOf(step) - shiftOf(*previous));
            previous = &step;
            previousInFanfare = fanfareStep;
        }
        if (step.hz == 0) {
            inFanfare = false;
            previous = nullptr;
        }
    }
}

void putStepErrors(Figures& figures, const char* effect, const StepErrors& errors) {
    const std::string t = std::string("tone.") + effect;
    figures[t + ".steps"] = static_cast<double>(errors.offSamples.size());
    figures[t + ".worst.samples"] = worstOf(errors.offSamples);
    figures[t + ".length.worst.samples"] = worstOf(errors.lengthSamples);
}

// One run of the effects program with the disk driver; its figures go into `figures`.
void measureToneTimingOnce(const Options& options, Figures& figures) {
    XServer server;
    ScratchDir scratch;
    const std::string runDir = scratch.dir("run");
    std::map<std::string, std::string> env = gameEnvironment(server, runDir, options.gameEnv);
    env["SDL_AUDIODRIVER"] = "disk";
    env["SDL_DISKAUDIOFILE"] = scratch.file("heard.raw");
    Process driver({options.effects, "tones"}, runDir, env, scratch.file("tones"),
                   scratch.file("err"));
    if (!driver.waitForExit(30000)) return;
    std::vector<ToneStep> steps = stepsOf(readToneChanges(scratch.file("tones")));
    figures["tone.steps.unplaced"] = placeSteps(steps, readSamples(scratch.file("heard.raw")));
    const double offset = streamOffset(steps);
    StepErrors regular, fanfare;
    sortErrors(steps, offset, regular, fanfare);
    putStepErrors(figures, "regular", regular);
    putStepErrors(figures, "fanfare", fanfare);
    // How far the output lags the program clock: the device's start and the fixed latency.
    figures["tone.offset.ms"] = offset * 1000.0 / kToneSampleRate;
}

}  // namespace

void measureToneTiming(const Options& options, Figures& figures) {
    constexpr int kRuns = 3;
    std::printf(
        "tone timing: %d times a Regular clear and the fanfare through SDL's disk audio "
        "driver\n",
        kRuns);
    Samples runs;
    for (int run = 0; run < kRuns; ++run) {
        Figures once;
        measureToneTimingOnce(options, once);
        for (const auto& [key, value] : once) runs[key].push_back(value);
    }
    putSpreads(figures, runs);
}

}  // namespace morvex::bench
