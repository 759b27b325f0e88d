// SPDX-License-Identifier: GPL-2.0-or-later
// The window's replay steps a recording's keys and clock as the headless runner does: the same
// recording, played by the runner and by a host that takes its keys and time from the feed
// alone, leaves the same picture, program clock and tones, through a Pause and through a line
// with more keys than the keyboard buffer holds.
#include "hosts/window/window_replay.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "platform/memory_files.h"
#include "platform/screen_services.h"
#include "platform/tone_change.h"
#include "xvfb/recording_replay.h"

namespace morvex {
namespace {

struct RecordingOver {};

// The window host's replay without a window: its waits run the feed on at once.
class FeedHost : public Host {
  public:
    FeedHost(std::vector<SimCommand> commands, uint32_t seed)
        : feed_(std::move(commands),
                [this](int64_t atUs, int hz) {
                    tones.push_back({atUs, hz});
                }),
          seed_(seed) {}

    void attachScreen(ScreenServices&) override {}
    bool openDisplay(std::string&) override { return true; }
    void closeDisplay() override {}
    int64_t nowUs() override { return feed_.programUs(); }
    void pump(KeyQueue& keys) override { feed_.deliverDue(keys); }
    void waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) override {
        for (;;) {
            feed_.deliverDue(keys);
            if (!feed_.paused()) {
                if (wakeOnKey && !keys.empty()) return;
                if (feed_.programUs() >= deadlineUs) return;
            }
            int64_t targetUs = 0;
            if (!feed_.nextTime(deadlineUs, keys.size(), targetUs)) throw RecordingOver{};
            feed_.reach(targetUs);
        }
    }
    void setTone(int64_t atUs, int hz) override { feed_.setTone(atUs, hz); }
    uint32_t clockSeed() override { return seed_; }
    void writeOutput(std::string_view) override {}

    std::vector<ToneChange> tones;

  private:
    ReplayFeed feed_;
    uint32_t seed_;
};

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
        FeedCase{"MoreKeysThanTheBufferHolds", "wait 400\n" + sixteenSpaces() + "wait 1500\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvex
