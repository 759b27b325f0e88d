// SPDX-License-Identifier: GPL-2.0-or-later
// A replay steps a recording's keys and clock as the headless runner does, and so the feed is
// checked here, beside the runner: the same recording, played by the runner and by a host that
// takes its keys and time from the feed alone, leaves the same picture, program clock and tones,
// through a Pause, through a line with more keys than the keyboard buffer holds, and with keys at
// the program's looks at the keyboard.
#include "hosts/shared/replay_feed.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "tests/replay_feed_test_support.h"
#include "platform/memory_files.h"
#include "platform/screen_services.h"
#include "platform/tone_change.h"
#include "xvfb/recording_replay.h"

namespace morvex {
namespace {

using testing::FeedHost;
using testing::RecordingOver;

struct FeedCase {
    const char* name;
    std::string body;  // the recording after its header
};
void PrintTo(const FeedCase& c, std::ostream* os) {
    *os << c.name;
}

class Feeds : public ::testing::TestWithParam<FeedCase> {};

TEST_P(Feeds, StepTheRecordingAsTheHeadlessRunnerDoes) {
    constexpr uint32_t kSeed = 42;
    const std::string recording = recordingHeader(kSeed) + "\n" + GetParam().body;
    testing::RecordingReplay runner(recording);

    std::vector<SimCommand> commands;
    std::istringstream lines(GetParam().body);
    for (std::string line, error; std::getline(lines, line);) {
        SimCommand command;
        ASSERT_TRUE(parseScriptLine(line, command, error)) << line << ": " << error;
        commands.push_back(command);
    }
    FeedHost host(commands, kSeed);
    MemoryFiles files("/feed-test-in-memory");
    Program program(host, "/feed-test-in-memory", &files);
    EXPECT_THROW(runProgram(program), RecordingOver);

    EXPECT_EQ(host.nowUs(), runner.sim().host().nowUs());
    const uint8_t* page = program.screen.page(program.screen.visualPage());
    EXPECT_TRUE(std::vector<uint8_t>(page, page + ScreenServices::kWidth *
                                                      ScreenServices::kHeight) == runner.visual())
        << "the pictures differ";
    const std::vector<ToneChange> expected = runner.sim().host().toneLog();
    ASSERT_EQ(host.tones.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(host.tones[i].atUs, expected[i].atUs) << "tone change " << i;
        EXPECT_EQ(host.tones[i].hz, expected[i].hz) << "tone change " << i;
    }
}

// Each Space turns the option under the pointer on to its next value: one lost shows.
std::string sixteenSpaces() {
    std::string line = "key";
    for (int i = 0; i < 16; ++i) line += " Space";
    return line + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, Feeds,
    ::testing::Values(
        FeedCase{"KeysAndWaits", "wait 400\nkey Enter\nwait 300\nkey Left Left\nwait 900\n"},
        // The key that ends the pause moves nothing; the fall stands still meanwhile.
        FeedCase{"APause",
                 "wait 400\nkey Enter\nwait 500\nkey Pause\nwait 2000\nkey Right\nwait 300\n"
                 "key Left\nwait 700\n"},
        FeedCase{"MoreKeysThanTheBufferHolds", "wait 400\n" + sixteenSpaces() + "wait 1500\n"},
        // Keys at the program's looks at the keyboard after its start and after its waits, and
        // at a look it never comes to, which the next wait gives.
        FeedCase{"AtLooks",
                 "look 2\nkey Down\nwait 400\nlook 1\nkey Space\nlook 3\nkey Enter\nwait 300\n"
                 "look 2\nkey Left Left\nwait 900\n"},
        FeedCase{"AtALookThatNeverComes", "wait 400\nlook 999\nkey Enter\nwait 900\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvex
