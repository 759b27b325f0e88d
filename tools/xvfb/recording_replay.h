// SPDX-License-Identifier: GPL-2.0-or-later
// A recording of the window's game replayed on the headless runner in a directory of its own
// (holding a given high-score file, or none), with the seed of its header: the game up to its last
// key, and, stepped on from there, what the window goes on to show until its next key. For the
// window tests that play and check a game.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "hosts/headless/sim_runner.h"
#include "hosts/shared/sim_script.h"
#include "platform/screen_services.h"
#include "tests/temp_dir.h"

namespace morvex::testing {

class RecordingReplay {
  public:
    explicit RecordingReplay(const std::string& recording, const std::string& highScores = "") {
        if (!highScores.empty()) dir_.write("hiscores.mvx", highScores);
        std::istringstream lines(recording);
        std::string line, error;
        std::getline(lines, line);
        SimCommand header;
        EXPECT_TRUE(parseScriptLine(line, header, error)) << error;
        EXPECT_EQ(header.kind, SimCommand::Kind::Header) << line;
        SimOptions options{dir_.path(), header.seed, false};
        // The window's keys at their looks, for a replay as exact as morvex-sim's.
        options.holdAtWaitEnds = true;
        sim_ = std::make_unique<SimRunner>(options);
        while (std::getline(lines, line)) {
            SimCommand command;
            EXPECT_TRUE(parseScriptLine(line, command, error)) << line << ": " << error;
            EXPECT_TRUE(sim_->execute(command, error)) << line << ": " << error;
            if (command.kind != SimCommand::Kind::Key) continue;
            ++keyLines_;
            keystrokes_ += static_cast<int>(command.keys.size());
        }
    }

    SimRunner& sim() { return *sim_; }
    const Program& program() const { return sim_->program(); }
    int keyLines() const { return keyLines_; }
    int keystrokes() const { return keystrokes_; }
    std::string highScores() const { return dir_.read("hiscores.mvx"); }

    std::vector<uint8_t> visual() const {
        const ScreenServices& screen = program().screen;
        const uint8_t* page = screen.page(screen.visualPage());
        return {page, page + ScreenServices::kWidth * ScreenServices::kHeight};
    }

    // Lets the program run on for ms, as it does when no key comes.
    void runMs(int ms) {
        std::string error;
        SimCommand wait;
        wait.kind = SimCommand::Kind::Wait;
        wait.waitUs = int64_t{ms} * 1000;
        sim_->execute(wait, error);
    }

    // Lets the program run on by stepMs at a time, as it does when no key comes, until done()
    // or maxMs later; true when done.
    template <typename Done>
    bool runUntil(Done done, int maxMs, int stepMs = 5) {
        for (int ms = 0; !done(); ms += stepMs) {
            if (ms >= maxMs || sim_->exited()) return false;
            runMs(stepMs);
        }
        return true;
    }

  private:
    TempDir dir_;
    std::unique_ptr<SimRunner> sim_;
    int keyLines_ = 0;
    int keystrokes_ = 0;
};

}  // namespace morvex::testing
