// SPDX-License-Identifier: GPL-2.0-or-later
// A recording shown in the window with --replay: the same game as the headless runner plays from
// it, to the last picture, whatever keys the viewer presses, and not a byte saved.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/headless/sim_runner.h"
#include "hosts/shared/sim_script.h"
#include "hosts/window/window_replay.h"
#include "platform/palette.h"
#include "platform/screen_services.h"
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

// A game started from the options screen with its first piece on the way down: while the piece
// falls, only the well changes.
std::string firstPieceFalling() {
    return recordingHeader(42) + "\nwait 400\nkey Enter\nwait 300\n";
}

// Whether the window shows game, the game's screen, everywhere but in the well.
bool showsTheGameBesideTheWell(const WindowPicture& p, const std::vector<uint8_t>& game) {
    if (p.width == 0 || p.height == 0) return false;
    for (int y = 0; y < ScreenServices::kHeight; ++y)
        for (int x = 0; x < ScreenServices::kWidth; ++x)
            if ((x < testing::kWellLeft || x > testing::kWellRight) &&
                p.at(x * p.width / ScreenServices::kWidth,
                     y * p.height / ScreenServices::kHeight) !=
                    kPaletteRgb[game[y * ScreenServices::kWidth + x]])
                return false;
    return true;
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
    // Waits up to timeout for the window to show game beside the well; the picture it showed
    // then goes into shown.
    bool waitForTheGame(const std::vector<uint8_t>& game, WindowPicture& shown,
                        std::chrono::seconds timeout = 5s) {
        XClient x(server_->display());
        for (auto until = std::chrono::steady_clock::now() + timeout;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms))
            if (x.capture(window_, shown) && showsTheGameBesideTheWell(shown, game)) return true;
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

// A recording that carries the files its game started from replays from them, whatever the
// directory holds, and leaves the directory's as they are.
TEST_F(WindowReplay, StartsFromTheFilesTheRecordingCarries) {
    const std::string carried = playHeadless(shortGame("Bob"), "").highScores;
    const std::string inDirectory = playHeadless(shortGame("Cy"), "").highScores;
    ASSERT_NE(carried, inDirectory);
    const std::string game = shortGame("Ada");
    const std::string recording =
        recordingHeader(42) + "\n" + startFileLine({"defkeys.mvx", std::nullopt}) + "\n" +
        startFileLine({"hiscores.mvx", carried}) + game.substr(game.find('\n'));
    // The runner's game from a directory that holds the carried table.
    const Played expected = playHeadless(recording, carried);
    ASSERT_TRUE(startReplay(recording, inDirectory)) << "no window: " << gameErrors();
    ASSERT_TRUE(waitForTheEnd(20s)) << gameErrors();
    XClient x(server_->display());
    ASSERT_TRUE(x.connected());
    WindowPicture window;
    ASSERT_TRUE(x.capture(window_, window));
    EXPECT_EQ(testing::mismatch(window, expected.picture), "");
    key("Escape");
    EXPECT_EQ(game_->waitForExit(5s), std::optional<int>(0)) << gameErrors();
    EXPECT_EQ(gameDir_.names(), std::vector<std::string>{"hiscores.mvx"});
    EXPECT_EQ(gameDir_.read("hiscores.mvx"), inDirectory);
}

TEST_F(WindowReplay, CtrlQEndsItHalfWay) {
    ASSERT_TRUE(startReplay(shortGame("Ada"), "")) << "no window: " << gameErrors();
    std::this_thread::sleep_for(1500ms);
    key("ctrl+q");
    EXPECT_EQ(game_->waitForExit(5s), std::optional<int>(0)) << gameErrors();
    EXPECT_EQ(gameDir_.names(), std::vector<std::string>{});
}

// At the first level a piece falls a row (14 pixels) in 0.8 s: hidden for three seconds, the
// replayed game would have it fall four rows if its clock ran on.
TEST_F(WindowReplay, AHiddenWindowHoldsItStill) {
    const std::vector<uint8_t> game = playHeadless(firstPieceFalling(), "").picture;
    ASSERT_TRUE(startReplay(firstPieceFalling() + "wait 60000\n", ""))
        << "no window: " << gameErrors();
    WindowPicture hiding;
    ASSERT_TRUE(waitForTheGame(game, hiding)) << "the replay did not start its game";
    const int before = testing::pieceBottom(hiding);
    ASSERT_GT(before, 0) << "no piece in the well";
    const int after = pieceBottomAfterHiding(hiding, "windowunmap --sync", "windowmap --sync");
    ASSERT_GE(after, before) << "no picture of the game came back";
    EXPECT_LE(after - before, 14) << "the replay went on while nobody saw it";
    // And it goes on from where it stood.
    EXPECT_TRUE(waitForThePieceBelow(after, 3s)) << "the piece no longer falls";
    key("Escape");
    EXPECT_EQ(game_->waitForExit(5s), std::optional<int>(0)) << gameErrors();
}

// Where a replay stands when the viewer ends it: in a recording's long wait while the program
// draws its frames, while the program waits for a key (the high-score table, shown with F1),
// held by a recorded Pause, after the recording's last line, standing still while the window is
// hidden, or typing a line of more keys than the buffer holds (the options screen takes one a
// frame: the line's last keys wait for room from 0.4 s to about 1.5 s of the replay's clock).
enum class Standing { FramesInALongWait, AKeyWait, APause, TheEnd, Hidden, Typing };
// How the viewer ends it: Esc, Ctrl-Q, closing the window, or SIGTERM (which SDL turns into a
// quit event).
enum class Ending { Esc, CtrlQ, Close, Sigterm };

struct EndCase {
    const char* name;
    Standing standing;
    Ending ending;
};
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

std::string recordingStanding(Standing standing) {
    const std::string start = recordingHeader(42) + "\nwait 400\n";
    switch (standing) {
        case Standing::FramesInALongWait:
        case Standing::Hidden:
            return start + "wait 600000\n";
        case Standing::AKeyWait:
            return start + "key F1\nwait 600000\n";
        case Standing::APause:
            return start + "key Enter\nwait 300\nkey Pause\nwait 600000\n";
        // Long enough for the test to find the window by its title before the end renames it.
        case Standing::TheEnd:
            return start + "key F1\nwait 2000\n";
        case Standing::Typing: {
            std::string line = "key";
            for (size_t i = 0; i < kMaxKeysPerLine; ++i) line += " Down";
            return start + line + "\nwait 600000\n";
        }
    }
    return start;
}

class EndedReplays : public WindowReplay, public ::testing::WithParamInterface<EndCase> {};

// However long the recording would still go on, the window answers the viewer at once: a long
// wait sleeps in SDL's event queue, woken by the viewer's key, the close and the signal alike.
TEST_P(EndedReplays, EndAtOnceWhereverTheReplayStands) {
    const EndCase& c = GetParam();
    ASSERT_TRUE(startReplay(recordingStanding(c.standing), "")) << "no window: " << gameErrors();
    if (c.standing == Standing::TheEnd)
        ASSERT_TRUE(waitForTheEnd(10s)) << gameErrors();
    else
        std::this_thread::sleep_for(c.standing == Standing::Typing ? 700ms : 1500ms);
    if (c.standing == Standing::Hidden) {
        ASSERT_EQ(onWindow("windowunmap --sync").status, 0);
        std::this_thread::sleep_for(500ms);
    }
    ASSERT_TRUE(game_->running()) << gameErrors();
    const auto endedAt = std::chrono::steady_clock::now();
    switch (c.ending) {
        case Ending::Esc:
            key("Escape");
            break;
        case Ending::CtrlQ:
            key("ctrl+q");
            break;
        case Ending::Close: {
            XClient x(server_->display());
            ASSERT_TRUE(x.requestClose(window_));
            break;
        }
        case Ending::Sigterm:
            ASSERT_EQ(::kill(game_->pid(), SIGTERM), 0);
            break;
    }
    EXPECT_EQ(game_->waitForExit(3s), std::optional<int>(0)) << gameErrors();
    EXPECT_LT(std::chrono::steady_clock::now() - endedAt, 2s) << "the replay answered late";
    EXPECT_EQ(gameDir_.names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Viewers, EndedReplays,
    ::testing::Values(EndCase{"SigtermInALongWait", Standing::FramesInALongWait, Ending::Sigterm},
                      EndCase{"SigtermInAKeyWait", Standing::AKeyWait, Ending::Sigterm},
                      EndCase{"EscInAKeyWait", Standing::AKeyWait, Ending::Esc},
                      EndCase{"SigtermInAPause", Standing::APause, Ending::Sigterm},
                      EndCase{"CtrlQInAPause", Standing::APause, Ending::CtrlQ},
                      EndCase{"CloseInAPause", Standing::APause, Ending::Close},
                      EndCase{"SigtermAtTheEnd", Standing::TheEnd, Ending::Sigterm},
                      EndCase{"CloseAtTheEnd", Standing::TheEnd, Ending::Close},
                      EndCase{"SigtermWhileHidden", Standing::Hidden, Ending::Sigterm},
                      EndCase{"SigtermWhileTyping", Standing::Typing, Ending::Sigterm},
                      EndCase{"EscWhileTyping", Standing::Typing, Ending::Esc}),
    [](const auto& info) { return std::string(info.param.name); });

// A session recorded to its end ends with Ctrl-Q on the options screen: the window closes with
// the replayed program, long before the recording's last wait is over, with the replay's own
// status 0 (the program itself ends with 1).
TEST_F(WindowReplay, ClosesWhenTheRecordedProgramEnds) {
    const std::vector<uint8_t> game = playHeadless(firstPieceFalling(), "").picture;
    ASSERT_TRUE(startReplay(
        firstPieceFalling() + "wait 1700\nkey Esc\nwait 500\nkey Ctrl-Q\nwait 60000\n", ""))
        << "no window: " << gameErrors();
    WindowPicture shown;
    ASSERT_TRUE(waitForTheGame(game, shown)) << "the replay did not start its game";
    // The program ends some 2.5 s after its game showed.
    EXPECT_EQ(game_->waitForExit(6s), std::optional<int>(0)) << gameErrors();
    EXPECT_EQ(gameDir_.names(), std::vector<std::string>{});
}

// How the recording named on the command line is there: written with its text, missing, or a
// directory in its place.
enum class Given { Written, Missing, Directory };

struct RefusedCase {
    const char* name;
    Given given;
    std::string recording;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedReplays : public ::testing::TestWithParam<RefusedCase> {};

// Refused before a window opens, with the line (or the file's fault) and status 2, as
// morvex-sim refuses them: a recording that is not there is a mistake like a damaged one.
TEST_P(RefusedReplays, NameTheLineAndOpenNoWindow) {
    const RefusedCase& c = GetParam();
    TempDir dir, output;
    if (c.given == Given::Written) dir.write("game.sim", c.recording);
    if (c.given == Given::Directory) std::filesystem::create_directory(dir.file("game.sim"));
    {
        ChildProcess game({testing::kGamePath, "--replay", dir.file("game.sim")}, dir.path(), {},
                          testing::kOtherDisplays, output.file("out"), output.file("err"));
        EXPECT_EQ(game.waitForExit(10s), std::optional<int>(2));
    }
    EXPECT_NE(output.read("err").find(c.message), std::string::npos) << output.read("err");
    const std::vector<std::string> left = c.given == Given::Missing
                                              ? std::vector<std::string>{}
                                              : std::vector<std::string>{"game.sim"};
    EXPECT_EQ(dir.names(), left);
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, RefusedReplays,
    ::testing::Values(
        RefusedCase{
            "AnotherVersion", Given::Written,
            "# morvex-recording " + std::to_string(kRecordingVersion + 1) + " seed 5\nwait 10\n",
            "line 1:"},
        RefusedCase{"ADamagedLine", Given::Written, recordingHeader(5) + "\nwait 10\nkey Nokey\n",
                    "line 3:"},
        RefusedCase{"ACutWait", Given::Written, recordingHeader(5) + "\nkey Enter\nwait 1.2.3\n",
                    "line 3:"},
        RefusedCase{"Missing", Given::Missing, "", "game.sim: No such file or directory"},
        RefusedCase{"ADirectory", Given::Directory, "", "game.sim: not a regular file"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace morvex
