// A game played in the real window with --record, then replayed by the headless runner: the same
// game to the last pixel and byte, however the keys fell between the program's ticks.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/sim_runner.h"
#include "platform/headless/sim_script.h"
// Last: it brings in Xlib.
#include "xvfb/game_window.h"

namespace morvex {
namespace {

using namespace std::chrono_literals;
using testing::readFile;
using testing::TempDir;
using testing::WindowPicture;
using testing::XClient;

struct Replay {
    std::vector<uint8_t> picture;
    // The visual page every 5 ms for 1.5 s after the last key.
    std::vector<std::vector<uint8_t>> after;
    std::string highScores;
    int keyLines = 0;
};

// Runs a recording in a fresh directory with the seed of its header.
Replay replay(const std::string& recording) {
    std::istringstream lines(recording);
    std::string line;
    std::getline(lines, line);
    SimCommand header;
    std::string error;
    EXPECT_TRUE(parseScriptLine(line, header, error)) << error;
    EXPECT_EQ(header.kind, SimCommand::Kind::Header) << line;
    TempDir dir;
    Replay result;
    {
        SimRunner sim({dir.path(), header.seed, false});
        while (std::getline(lines, line)) {
            EXPECT_TRUE(sim.executeLine(line, error)) << line << ": " << error;
            result.keyLines += line.rfind("key ", 0) == 0;
        }
        const ScreenServices& screen = sim.program().screen;
        const auto visual = [&screen] {
            const uint8_t* page = screen.page(screen.visualPage());
            return std::vector<uint8_t>(page,
                                        page + ScreenServices::kWidth * ScreenServices::kHeight);
        };
        for (int step = 0; step < 300; ++step) {
            sim.executeLine("wait 5", error);
            result.after.push_back(visual());
        }
        result.picture = result.after.back();
    }
    result.highScores = dir.read("hiscores.mvx");
    return result;
}

class RecordedGame : public testing::GameWindowTest {
  protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        recording_ = outputDir_.file("game.sim");
        ASSERT_TRUE(startGame("dummy", {}, {"--record", recording_}))
            << "no window titled Morvex: " << gameErrors();
    }
    // Keys with gaps of a player's, which fall anywhere between the program's ticks.
    void play(const std::vector<std::string>& keys, std::chrono::milliseconds gap) {
        for (const std::string& k : keys) {
            key(k);
            std::this_thread::sleep_for(gap);
        }
    }
    std::string recording_;
};

TEST_F(RecordedGame, ReplaysHeadlessToTheSamePictureAndHighScores) {
    XClient x(server_->display());
    ASSERT_TRUE(x.connected());
    play({"Return"}, 700ms);
    play({"Left", "Return", "Left", "Down", "Right", "Return", "Return", "Down", "Right", "Right",
          "Down", "Up", "Up", "Left", "Down", "Escape"},
         230ms);
    // Back on the options screen, whose spinners never stand still, F1 shows the high-score
    // table, a still picture to compare.
    std::this_thread::sleep_for(800ms);
    key("F1");
    std::this_thread::sleep_for(1000ms);
    WindowPicture window;
    ASSERT_TRUE(x.capture(window_, window));
    const std::string recording = readFile(recording_);
    ASSERT_TRUE(game_->running());
    game_->stop();

    const Replay r = replay(recording);
    // The first Return, the play keys and F1, none lost.
    EXPECT_EQ(r.keyLines, 18) << recording;
    EXPECT_EQ(testing::mismatch(window, r.picture), "") << recording;
    EXPECT_EQ(r.highScores, gameDir_.read("hiscores.mvx")) << recording;
}

TEST_F(RecordedGame, KilledMidGameLeavesARecordingUpToItsLastKey) {
    play({"Return"}, 700ms);
    play({"Left", "Left", "Return", "Down", "Right", "Return"}, 230ms);
    // The Pause key holds the game still for the capture; it is never recorded.
    std::this_thread::sleep_for(300ms);
    key("Pause");
    std::this_thread::sleep_for(200ms);
    XClient x(server_->display());
    ASSERT_TRUE(x.connected());
    WindowPicture window;
    ASSERT_TRUE(x.capture(window_, window));
    game_->stop();
    const std::string recording = readFile(recording_);
    const Replay r = replay(recording);
    EXPECT_EQ(r.keyLines, 7) << recording;
    // The paused picture is one that the replay shows in the 1.5 s after its last key.
    std::string fault = "no picture";
    for (const std::vector<uint8_t>& picture : r.after)
        if ((fault = testing::mismatch(window, picture)).empty()) break;
    EXPECT_EQ(fault, "") << recording;
    EXPECT_EQ(recording.substr(recording.size() - 10), "key Enter\n") << recording;
}

}  // namespace
}  // namespace morvex
