// SPDX-License-Identifier: GPL-2.0-or-later
// Tone changes played by a sound device: exact step lengths whatever the device's buffers and
// their jitter, a stop that survives a stalled device, and a latency that stays fixed.
#include "platform/tone_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tone_test_support.h"

namespace morvex {
namespace {

using testing::halfWaveStarts;

// A sound device that asks for buffers at its own pace, samplesPerSecond of program time, each
// request off its nominal time by up to jitterUs; the game makes each change at its stamp.
struct Device {
    size_t bufferSamples = 512;
    int64_t jitterUs = 0;
    double samplesPerSecond = kToneSampleRate;
    int64_t firstRequestUs = 3000;

    int64_t requestUs(size_t buffer) const {
        const double nominal =
            firstRequestUs + 1e6 * static_cast<double>(buffer * bufferSamples) / samplesPerSecond;
        // A fixed scatter, so that every run of the test is the same run.
        const int64_t scatter =
            jitterUs == 0
                ? 0
                : static_cast<int64_t>((buffer * 7919) % 2001) * jitterUs / 1000 - jitterUs;
        return static_cast<int64_t>(nominal) + scatter;
    }
    // The program time at which the device plays a sample it was given.
    double playedUs(int64_t sample) const {
        return firstRequestUs + 1e6 * static_cast<double>(sample) / samplesPerSecond;
    }
};

std::vector<int16_t> play(const Device& device, const std::vector<ToneChange>& changes,
                          int64_t untilUs) {
    ToneStream stream;
    std::vector<int16_t> out;
    size_t next = 0;
    for (size_t buffer = 0; device.requestUs(buffer) < untilUs; ++buffer) {
        const int64_t now = device.requestUs(buffer);
        while (next < changes.size() && changes[next].atUs <= now)
            stream.setTone(changes[next].atUs, changes[next].hz), ++next;
        out.resize(out.size() + device.bufferSamples);
        stream.fill(now, out.data() + out.size() - device.bufferSamples, device.bufferSamples);
    }
    return out;
}

struct DeviceCase {
    std::string name;
    Device device;
};
void PrintTo(const DeviceCase& c, std::ostream* os) {
    *os << c.name;
}

class ToneStreamDevices : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(ToneStreamDevices, StepsKeepTheirLengthAndTheLatencyHolds) {
    const Device& device = GetParam().device;
    const std::vector<ToneChange> changes = {
        {100000, 1000}, {107000, 2000}, {114000, 1000}, {121000, 0}};
    const std::vector<int16_t> out = play(device, changes, 300000);

    const std::vector<int64_t> starts = halfWaveStarts(out);
    ASSERT_EQ(starts.size(), 14u + 28u + 14u);
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < starts.size(); ++i) gaps.push_back(starts[i] - starts[i - 1]);
    std::vector<int64_t> expected(13, 24);
    expected.push_back(24);
    expected.insert(expected.end(), 27, 12);
    expected.push_back(12);
    expected.insert(expected.end(), 13, 24);
    EXPECT_EQ(gaps, expected) << "14 half-waves of 1000 Hz, 28 of 2000 Hz, 14 of 1000 Hz";

    const double delayUs = device.playedUs(starts.front()) - 100000;
    EXPECT_NEAR(delayUs, ToneStream::kLatencyUs, device.jitterUs + 1000);
}

INSTANTIATE_TEST_SUITE_P(ToneStream, ToneStreamDevices,
                         ::testing::Values(DeviceCase{"Steady", {512, 0}},
                                           DeviceCase{"Jittery", {512, 4000}},
                                           DeviceCase{"LargeBuffers", {1024, 3000}},
                                           DeviceCase{"SmallBuffers", {128, 2000}}),
                         [](const auto& info) { return info.param.name; });

TEST(ToneStream, AStalledDeviceStillEndsWithTheLastChange) {
    ToneStream stream;
    std::vector<int16_t> out(2048);
    stream.fill(0, out.data(), 512);
    // Far more changes than the queue holds arrive while the device asks for nothing.
    for (int i = 0; i < 1000; ++i) stream.setTone(1000 + i * 10, i % 2 == 0 ? 1000 : 2000);
    stream.setTone(20000, 0);
    stream.fill(100000, out.data(), out.size());
    // All of them fall on the first sample: what sounded there is one tick, a rise and a fall.
    for (size_t i = 2 * kToneRampSamples - 1; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << "still sounding at " << i;
}

TEST(ToneStream, ADriftingDeviceClockKeepsTheLatencyBounded) {
    Device fast;
    fast.samplesPerSecond = kToneSampleRate * 1.005;  // 100 ms ahead after 20 s
    std::vector<ToneChange> changes;
    for (int64_t s = 1; s < 20; ++s) {
        changes.push_back({s * 1000000, 1000});
        changes.push_back({s * 1000000 + 50000, 0});
    }
    const std::vector<int16_t> out = play(fast, changes, 20500000);
    // The first half-wave of each tone: one that follows silence.
    int tones = 0;
    for (int64_t i = 1; i < static_cast<int64_t>(out.size()); ++i) {
        if (out[i] == 0 || out[i - 1] != 0) continue;
        const int64_t toneUs = changes[2 * tones].atUs;
        const double delayUs = fast.playedUs(i) - static_cast<double>(toneUs);
        EXPECT_NEAR(delayUs, ToneStream::kLatencyUs, 25000) << "tone at " << toneUs;
        ++tones;
    }
    EXPECT_EQ(tones, 19);
}

// A device that rests while all is silent asks for nothing for a while, then, woken for a tone,
// asks again from about the tone's time on; the tone keeps the fixed latency, however long the
// rest (under the clocks' tolerance too).
TEST(ToneStream, AToneAfterARestKeepsTheFixedLatency) {
    struct Case {
        int64_t restUs;
    };
    for (const Case c : {Case{15000}, Case{5000000}}) {
        ToneStream stream;
        constexpr size_t kBuffer = 960;
        std::vector<int16_t> out(kBuffer);
        int64_t now = 0;
        // A short tone, then silence until the device rests.
        stream.setTone(10000, 1000);
        stream.setTone(30000, 0);
        for (; now < 200000; now += 20000) stream.fill(now, out.data(), kBuffer);
        ASSERT_TRUE(stream.silent());
        // The rest: no buffer asked for, then the tone that wakes it.
        const int64_t toneUs = now + c.restUs;
        stream.setTone(toneUs, 1000);
        EXPECT_FALSE(stream.silent());
        stream.wake();
        std::vector<int16_t> after;
        for (int64_t at = toneUs + 300; at < toneUs + 200000; at += 20000) {
            stream.fill(at, out.data(), kBuffer);
            after.insert(after.end(), out.begin(), out.end());
        }
        const std::vector<int64_t> starts = halfWaveStarts(after);
        ASSERT_FALSE(starts.empty()) << "rest " << c.restUs;
        // The first buffer after the rest plays the program time kLatencyUs before it was asked.
        const double playedUs = toneUs + 300 + starts.front() * 1e6 / kToneSampleRate;
        EXPECT_NEAR(playedUs - static_cast<double>(toneUs), ToneStream::kLatencyUs,
                    1e6 / kToneSampleRate)
            << "rest " << c.restUs;
    }
}

// The lengths in samples of the steps of a sequence that alternates two pitches whose half-waves
// are `low` and `high` samples long: a step ends where the next pitch's first full half-wave
// begins, so each length is exact to within one half-wave.
std::vector<int64_t> alternatingStepLengths(const std::vector<int16_t>& out, int64_t low,
                                            int64_t high) {
    const std::vector<int64_t> starts = halfWaveStarts(out);
    std::vector<int64_t> boundaries;
    int64_t current = 0;
    for (size_t i = 1; i < starts.size(); ++i) {
        const int64_t gap = starts[i] - starts[i - 1];
        if ((gap == low || gap == high) && gap != current) {
            boundaries.push_back(starts[i - 1]);
            current = gap;
        }
    }
    std::vector<int64_t> lengths;
    for (size_t i = 1; i < boundaries.size(); ++i)
        lengths.push_back(boundaries[i] - boundaries[i - 1]);
    return lengths;
}

// Three seconds of 7 ms steps with no silence between them, 2000 Hz and 4000 Hz in turn.
constexpr int kSequenceSteps = 430;
std::vector<ToneChange> soundingSequence() {
    std::vector<ToneChange> changes;
    for (int i = 0; i < kSequenceSteps; ++i)
        changes.push_back({100000 + i * 7000, i % 2 ? 4000 : 2000});
    changes.push_back({100000 + kSequenceSteps * 7000, 0});
    return changes;
}

// A device off the program's clock by a steady rate, while a sequence sounds throughout: by how
// many samples each of its steps may come out off its length.
struct DeviceRate {
    std::string name;
    double rate;  // the device's samples per program second, as a share of the rate
    int64_t slackSamples;
    friend void PrintTo(const DeviceRate& d, std::ostream* os) { *os << d.name; }
};

class SoundingSequence : public ::testing::TestWithParam<DeviceRate> {};

TEST_P(SoundingSequence, KeepsEveryStepOfItsLength) {
    Device device;
    device.samplesPerSecond = kToneSampleRate * GetParam().rate;
    const std::vector<int16_t> out = play(device, soundingSequence(), 3300000);

    const std::vector<int64_t> lengths = alternatingStepLengths(out, 12, 6);
    ASSERT_EQ(lengths.size(), static_cast<size_t>(kSequenceSteps - 1));
    constexpr int64_t kStepSamples = 7 * kToneSampleRate / 1000;
    for (size_t i = 0; i < lengths.size(); ++i)
        ASSERT_NEAR(lengths[i], kStepSamples, GetParam().slackSamples) << "step " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    ToneStream, SoundingSequence,
    ::testing::Values(
        // 2% fast: the clocks are 20 ms apart after a second, in the middle of the sequence; a
        // device ahead is caught, a step at most half a millisecond and a little off.
        DeviceRate{"AFastDeviceNeverBendsAStep", 1.02, kToneSampleRate / 2000 + 12},
        // 1.5% slow (45 ms in three seconds, as one that paces itself by sleeping does under
        // load) only lets the sound lag: not one step is bent.
        DeviceRate{"ASlowDeviceBendsNoStep", 0.985, 0}),
    [](const ::testing::TestParamInfo<DeviceRate>& info) { return info.param.name; });

// Falling behind for good, the sound's lag is taken back in the silences once it passes its
// bound: no tone comes later than 100 ms in all and a buffer.
TEST(ToneStream, ASlowDeviceClockKeepsTheLagBounded) {
    Device slow;
    slow.bufferSamples = 960;
    slow.samplesPerSecond = kToneSampleRate * 0.99;  // 200 ms behind after 20 s
    std::vector<ToneChange> changes;
    for (int64_t s = 1; s < 20; ++s) {
        changes.push_back({s * 1000000, 1000});
        changes.push_back({s * 1000000 + 50000, 0});
    }
    const std::vector<int16_t> out = play(slow, changes, 20500000);
    constexpr double kMostUs = 100000 + 1e6 * 960 / kToneSampleRate;
    int tones = 0;
    for (int64_t i = 1; i < static_cast<int64_t>(out.size()); ++i) {
        if (out[i] == 0 || out[i - 1] != 0) continue;
        const int64_t toneUs = changes[2 * tones].atUs;
        const double delayUs = slow.playedUs(i) - static_cast<double>(toneUs);
        EXPECT_GE(delayUs, ToneStream::kLatencyUs - 1000) << "tone at " << toneUs;
        EXPECT_LE(delayUs, kMostUs) << "tone at " << toneUs;
        ++tones;
    }
    EXPECT_EQ(tones, 19);
}

}  // namespace
}  // namespace morvex
