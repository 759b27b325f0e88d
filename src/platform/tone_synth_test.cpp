// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker's sound: steps last exactly their time, stops ramp down without a click, and the
// streamed sound of the game is the rendered sound of a tone log.
#include "platform/tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tone_test_support.h"

namespace morvex {
namespace {

using testing::halfWaveStarts;

struct StepCase {
    std::string name;
    int64_t startUs;
    std::vector<int> stepsHz;  // each sounds for 7 ms, then the speaker stops
};
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class ToneSteps : public ::testing::TestWithParam<StepCase> {};

// The pitches chosen have periods that divide 336 samples, so every step ends on a period
// boundary and the half-waves of each step can be counted off from the step's first sample.
TEST_P(ToneSteps, EachSevenMillisecondStepLasts336Samples) {
    const StepCase& c = GetParam();
    std::vector<ToneChange> log;
    for (size_t k = 0; k < c.stepsHz.size(); ++k)
        log.push_back({c.startUs + 7000 * static_cast<int64_t>(k), c.stepsHz[k]});
    const int64_t stopUs = c.startUs + 7000 * static_cast<int64_t>(c.stepsHz.size());
    log.push_back({stopUs, 0});
    const std::vector<int16_t> samples = renderToneLog(log, stopUs + 5000);

    std::vector<int64_t> expected;
    const int64_t first = c.startUs * kToneSampleRate / 1000000;
    for (size_t k = 0; k < c.stepsHz.size(); ++k) {
        const int64_t stepStart = first + 336 * static_cast<int64_t>(k);
        const int halfPeriod = kToneSampleRate / c.stepsHz[k] / 2;
        for (int64_t at = stepStart; at < stepStart + 336; at += halfPeriod) expected.push_back(at);
    }
    EXPECT_EQ(halfWaveStarts(samples), expected);

    for (int64_t i = 0; i < first; ++i)
        ASSERT_EQ(samples[i], 0) << "sound before the first step at " << i;
    const int64_t stop = first + 336 * static_cast<int64_t>(c.stepsHz.size());
    EXPECT_NE(samples[stop - 1], 0) << "the last step ended early";
    for (size_t i = stop + kToneRampSamples; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0) << "sound after the stop ramp at " << i;
}

INSTANTIATE_TEST_SUITE_P(
    ToneSynth, ToneSteps,
    ::testing::Values(StepCase{"OneStep", 0, {1000}},
                      StepCase{"PitchChangesEverySevenMs", 0, {1000, 2000, 4000, 1000, 3000}},
                      StepCase{"StartingBetweenSamples", 2345, {2000, 1000, 2000}},
                      StepCase{"LateInTheRun", 60'000'321, {4000, 1000}}),
    [](const auto& info) { return info.param.name; });

struct StopCase {
    std::string name;
    int hz;
    int64_t stopSample;
};
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class ToneStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(ToneStop, SinksToSilenceWithinTheRampWithoutAJump) {
    const StopCase& c = GetParam();
    ToneSynth synth;
    synth.setTone(0, c.hz);
    synth.setTone(c.stopSample, 0);
    std::vector<int16_t> samples(static_cast<size_t>(c.stopSample + 400));
    synth.render(samples.data(), samples.size());

    // The largest step the ramp takes from one sample to the next, rounded up.
    const int rampStep = (kToneAmplitude + kToneRampSamples - 1) / kToneRampSamples;
    // A tone stopped while still rising first finishes its ramp.
    const int64_t s = std::max<int64_t>(c.stopSample, kToneRampSamples);
    for (int64_t i = s; i < s + kToneRampSamples + 2; ++i)
        ASSERT_LE(std::abs(samples[i] - samples[i - 1]), rampStep) << "a click at sample " << i;
    for (int64_t i = s + 1; i < s + kToneRampSamples; ++i)
        ASSERT_LE(std::abs(samples[i]), std::abs(samples[i - 1])) << "the stop ramp rises at " << i;
    for (size_t i = s + kToneRampSamples; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0) << "sound after the ramp at " << i;
}

INSTANTIATE_TEST_SUITE_P(
    ToneSynth, ToneStop,
    ::testing::Values(StopCase{"InAHighHalfWave", 440, 1000}, StopCase{"InALowHalfWave", 440, 1080},
                      // 1000 Hz turns from low to high at sample 480: the stop meets the edge.
                      StopCase{"OnTheEdgeOfAHalfWave", 1000, 480},
                      StopCase{"DuringTheStartRamp", 300, 20}, StopCase{"AHighPitch", 7000, 333}),
    [](const auto& info) { return info.param.name; });

class ToneTick : public ::testing::TestWithParam<int64_t> {};

// The options screen's click starts a tone and stops it at once: it must still be heard, as one
// rise to full volume and one fall, about two milliseconds.
TEST_P(ToneTick, AToneStoppedAtOnceIsHeardAsATick) {
    const int64_t stopUs = GetParam();
    const std::vector<int16_t> samples = renderToneLog({{1000, 1000}, {1000 + stopUs, 0}}, 10000);
    const int64_t first = toneSampleAt(1000);
    int loudest = 0;
    int64_t lastSounding = -1;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) continue;
        ASSERT_GE(static_cast<int64_t>(i), first) << "sound before the tone at " << i;
        loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
        lastSounding = static_cast<int64_t>(i);
    }
    EXPECT_EQ(loudest, kToneAmplitude);
    EXPECT_EQ(lastSounding, first + 2 * kToneRampSamples - 2);
}

// Stopped in the same instant, a little later, and just before the ramp's end.
INSTANTIATE_TEST_SUITE_P(ToneSynth, ToneTick, ::testing::Values(0, 300, 979));

// The emptied row's tone starts in the instant that the clearing effect's last tone stops, and
// stops in that same instant: it must still be heard, as a ramp's length of its own pitch at full
// volume and then the stop's fall, instead of the old tone's fall alone.
TEST(ToneSynth, APitchThatReplacesASoundingToneAndStopsAtOnceIsHeardAsATick) {
    // In a high half-wave of the 500 Hz tone, which would not turn for another 36 samples.
    const int64_t atUs = 10250;
    const std::vector<int16_t> samples =
        renderToneLog({{0, 500}, {atUs, 0}, {atUs, 900}, {atUs, 0}}, 20000);
    const int64_t at = toneSampleAt(atUs);
    for (int64_t i = at; i < at + kToneRampSamples; ++i)
        ASSERT_EQ(std::abs(samples[i]), kToneAmplitude) << "not at full volume at " << i;
    // 900 Hz: from the phase the old tone left, it turns 20 samples on and then every 26 or 27.
    std::vector<int64_t> turns;
    for (int64_t start : halfWaveStarts(samples))
        if (start >= at && start < at + 2 * kToneRampSamples) turns.push_back(start);
    EXPECT_EQ(turns, (std::vector<int64_t>{at + 20, at + 47}));
    // Then it sinks over one ramp.
    for (int64_t i = at + kToneRampSamples + 1; i < at + 2 * kToneRampSamples; ++i)
        ASSERT_LT(std::abs(samples[i]), std::abs(samples[i - 1])) << i;
    for (size_t i = static_cast<size_t>(at + 2 * kToneRampSamples); i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0) << "sound after the tick at " << i;
}

TEST(ToneSynth, ReachesFullVolumeAfterTheStartRampAndStaysModest) {
    std::vector<int16_t> samples = renderToneLog({{0, 500}}, 10000);
    EXPECT_LE(std::abs(samples[0]), kToneAmplitude / kToneRampSamples + 1);
    int loudest = 0;
    for (int16_t s : samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_EQ(loudest, kToneAmplitude);
    EXPECT_LT(loudest, 32767 / 4);
}

struct VolumeCase {
    int percent;
    int loudest;
};

class ToneVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(ToneVolume, TheLoudestSampleIsThatShareOfFullScale) {
    const std::vector<int16_t> samples =
        renderToneLog({{0, 500}}, 10000, toneAmplitudeOf(GetParam().percent));
    int loudest = 0;
    for (int16_t s : samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_EQ(loudest, GetParam().loudest);
}

INSTANTIATE_TEST_SUITE_P(ToneSynth, ToneVolume,
                         ::testing::Values(VolumeCase{0, 0}, VolumeCase{18, 5898},
                                           VolumeCase{50, 16384}, VolumeCase{100, 32767}));

// The SDL host feeds the synthesiser in small buffers, with changes arriving between them; that
// must sound exactly like the whole log rendered at once.
TEST(ToneSynth, StreamingInBuffersSoundsLikeTheRenderedLog) {
    const std::vector<ToneChange> log = {{1000, 880},  {8000, 660},   {15000, 0},
                                         {15500, 990}, {22500, 2000}, {40000, 0}};
    const std::vector<int16_t> whole = renderToneLog(log, 50000);

    ToneSynth synth;
    std::vector<int16_t> streamed(whole.size());
    size_t next = 0;
    constexpr size_t kBuffer = 512;
    for (size_t at = 0; at < streamed.size(); at += kBuffer) {
        // Changes become known a buffer ahead of their time, as with the host's latency.
        while (next < log.size() &&
               toneSampleAt(log[next].atUs) < static_cast<int64_t>(at + 2 * kBuffer))
            synth.setTone(toneSampleAt(log[next].atUs), log[next].hz), ++next;
        synth.render(streamed.data() + at, std::min(kBuffer, streamed.size() - at));
    }
    EXPECT_EQ(streamed, whole);
}

TEST(ToneSynth, AChangeForATimeAlreadyPlayedTakesEffectAtOnce) {
    ToneSynth synth;
    std::vector<int16_t> samples(200);
    synth.render(samples.data(), 100);
    synth.setTone(10, 1000);
    synth.render(samples.data() + 100, 100);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(samples[i], 0);
    EXPECT_EQ(halfWaveStarts(samples), (std::vector<int64_t>{100, 124, 148, 172, 196}));
}

}  // namespace
}  // namespace morvex
