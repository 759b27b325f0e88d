// SPDX-License-Identifier: GPL-2.0-or-later
// A replaying host without a clock, for tests: a host whose waits run a ReplayFeed on at once, as
// the window's and the page's replays do at the wall clock's pace, counting the program's looks
// at the keyboard as they do.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/replay_feed.h"
#include "platform/host.h"
#include "platform/tone_change.h"

namespace morvex::testing {

// Thrown when a wait finds nothing more in the recording.
struct RecordingOver {};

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
    void pump(KeyQueue& keys) override { feed_.look(keys); }
    void waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) override {
        // No clock of its own: each step of the recording's clock is reached at once.
        feed_.wait(deadlineUs, wakeOnKey, keys, {[](int64_t) {}, [] { throw RecordingOver{}; }});
    }
    void setTone(int64_t atUs, int hz) override { feed_.setTone(atUs, hz); }
    uint32_t clockSeed() override { return seed_; }
    void writeOutput(std::string_view) override {}

    std::vector<ToneChange> tones;

  private:
    ReplayFeed feed_;
    uint32_t seed_;
};

}  // namespace morvex::testing
