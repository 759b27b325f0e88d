// A recording shown in the window with --replay: the same game as the headless runner plays from
// it, to the last picture, whatever keys the viewer presses, and not a byte saved.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/sim_runner.h"
#include "platform/headless/sim_script.h"
#include "platform/sdl/window_replay.h"
#include "xvfb/recording_replay.h"
// Last: it brings in Xlib.
#include "xvfb/game_window.h"

namespace morvex {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::TempDir;
using testing::WindowPicture;
using testing::XClient;

// A short whole game: started, every piece dropped where it comes until the well is full, the
// banner ended, a name typed for the high score, and the table shown.
std::string shortGame(const std::string& name) {
    std::string text = recordingHeader(42) + "\nwait 400\nkey Enter\n";
    for (int piece = 0; piece < 14; ++piece) text += "wait 250\nkey Down\n";
    text += "wait 1000\nkey Space\nwait 600\ntype " + name + "\nwait 300\nkey Enter\nwait 1500\n";
    return text;
}

struct Played {
    std::vector<uint8_t> picture;
    std::string highScores;
};

// What the headless runner shows at the end of recording, from a directory holding highScores
// (none when empty).
Played playHeadless(const std::string& recording, const std::string& highScores) {
    const testing::RecordingReplay replay(recording, highScores);
    return {replay.visual(), replay.highScores()};
}

struct FileMark {
    std::string bytes;
    int64_t modifiedNs;
};

FileMark markOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {testing::readFile(path), st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

class WindowReplay : public testing::GameWindowTest {
  protected:
    // Starts the replay of recording in the game's directory, which holds highScores.
    bool startReplay(const std::string& recording, const std::string& highScores) {
        if (!highScores.empty()) gameDir_.write("hiscores.mvx", highScores);
        outputDir_.write("game.sim", recording);
        return startGame("dummy", {}, {"--replay", outputDir_.file("game.sim")});
    }
    // Waits up to timeout for the window's title to say the replay is over.
    bool waitForTheEnd(std::chrono::seconds timeout) {
        for (auto until = std::chrono::steady_clock::now() + timeout;
             std::chrono::steady_clock::now() < until;) {
            const testing::CommandResult name = onWindow("getwindowname");
            if (name.output == std::string(kReplayEndedTitle) + "\n") return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
};

TEST_F(WindowReplay, ShowsTheHeadlessGameFromTheFilesAsTheyAreAndSavesNothing) {
    // A table of an earlier game, which the replayed game's score enters.
    const std::string earlier = playHeadless(shortGame("Bob"), "").highScores;
    ASSERT_FALSE(earlier.empty());
    const std::string recording = shortGame("Ada");
    const Played expected = playHeadless(recording, earlier);
    ASSERT_NE(expected.highScores, earlier) << "the game saved no new high score";
    ASSERT_TRUE(startReplay(recording, earlier)) << "no window: " << gameErrors();
    const FileMark before = markOf(gameDir_.file("hiscores.mvx"));

    // The viewer's keys, in play and at the name, change nothing.
    std::this_thread::sleep_for(1500ms);
    key("Left Return Up");
    std::this_thread::sleep_for(4500ms);
    key("x y BackSpace");
    ASSERT_TRUE(waitForTheEnd(20s)) << gameErrors();
    XClient x(server_->display());
    ASSERT_TRUE(x.connected());
    WindowPicture window;
    ASSERT_TRUE(x.capture(window_, window));
    EXPECT_EQ(testing::mismatch(window, expected.picture), "");

    // The last picture stays until the viewer ends the replay.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(game_->running());
    key("Escape");
    EXPECT_EQ(game_->waitForExit(5s), std::optional<int>(0)) << gameErrors();
    EXPECT_EQ(gameDir_.names(), std::vector<std::string>{"hiscores.mvx"});
    const FileMark after = markOf(gameDir_.file("hiscores.mvx"));
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.modifiedNs, before.modifiedNs);
}

TEST_F(WindowReplay, CtrlQEndsItHalfWay) {
    ASSERT_TRUE(startReplay(shortGame("Ada"), "")) << "no window: " << gameErrors();
    std::this_thread::sleep_for(1500ms);
    key("ctrl+q");
    EXPECT_EQ(game_->waitForExit(5s), std::optional<int>(0)) << gameErrors();
    EXPECT_EQ(gameDir_.names(), std::vector<std::string>{});
}

struct RefusedCase {
    const char* name;
    std::string recording;
    const char* message;
};

class RefusedReplays : public ::testing::TestWithParam<RefusedCase> {};

// Refused before a window opens, with the line and status 2, as morvex-sim refuses them.
TEST_P(RefusedReplays, NameTheLineAndOpenNoWindow) {
    const RefusedCase& c = GetParam();
    TempDir dir, output;
    dir.write("game.sim", c.recording);
    {
        ChildProcess game({testing::kGamePath, "--replay", dir.file("game.sim")}, dir.path(), {},
                          testing::kOtherDisplays, output.file("out"), output.file("err"));
        EXPECT_EQ(game.waitForExit(10s), std::optional<int>(2));
    }
    EXPECT_NE(output.read("err").find(c.message), std::string::npos) << output.read("err");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"game.sim"});
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, RefusedReplays,
    ::testing::Values(
        RefusedCase{"AnotherVersion", "# morvex-recording 2 seed 5\nwait 10\n", "line 1:"},
        RefusedCase{"ADamagedLine", recordingHeader(5) + "\nwait 10\nkey Nokey\n", "line 3:"},
        RefusedCase{"ACutWait", recordingHeader(5) + "\nkey Enter\nwait 1.2.3\n", "line 3:"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace morvex
