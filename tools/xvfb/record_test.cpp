// SPDX-License-Identifier: GPL-2.0-or-later
// A game played in the real window with --record, then replayed by the headless runner: the same
// game to the last pixel and byte, however the keys fell between the program's ticks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/program.h"
#include "bot/play_rules.h"
#include "screens/high_score_file.h"
#include "xvfb/recording_replay.h"
#include "xvfb/row_planner.h"
// Last: they bring in Xlib.
#include "xvfb/game_window.h"
#include "xvfb/play_moments.h"

namespace morvex {
namespace {

using namespace std::chrono_literals;
using testing::Moment;
using testing::readFile;
using testing::RecordingReplay;
using testing::WindowPicture;
using testing::XClient;

struct Replay {
    // The visual page every 5 ms for 1.5 s after the last key.
    std::vector<std::vector<uint8_t>> after;
    int keyLines = 0;
};

// Runs a recording in a fresh directory with the seed of its header.
Replay replay(const std::string& recording) {
    RecordingReplay r(recording);
    Replay result;
    result.keyLines = r.keyLines();
    for (int step = 0; step < 300; ++step) {
        r.runMs(5);
        result.after.push_back(r.visual());
    }
    return result;
}

// The table of the first start with a new entry put in at the top.
std::string highScoresWithNewTop(int32_t score, int16_t lines, std::string_view typed) {
    HighScoreTable table;
    for (HighScoreEntry& entry : table.entries) {
        for (int i = 0; i < kNameLength; ++i) entry.name[i] = kDefaultHighScoreName[i];
        entry.score = 100;
        entry.lines = 1;
    }
    bot::insertHighScoreEntry(table, 1, score, lines);
    std::vector<uint8_t> codes(typed.begin(), typed.end());
    codes.push_back(kKeyEnter);
    table.entries[0].name = bot::typedName(codes);
    return bot::highScoreFileOf(table);
}

// A moment that the window will show while no key comes, and the keys the player gives there.
struct Ahead {
    Moment moment;
    std::vector<uint8_t> picture;
    std::vector<std::string> keys;
    bool planned = false;  // a piece placed to clear a row
};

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
    // The same with gaps of 80 to 220 ms, counted.
    void playLikeAPlayer(const std::vector<std::string>& keys) {
        for (const std::string& k : keys) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(80, 220)(gaps_)));
            key(k);
            ++keysSent_;
        }
    }
    // The recording's whole lines once they hold every key sent, or what they hold after ten
    // seconds.
    std::string recordedKeys() {
        std::string recording;
        for (auto until = std::chrono::steady_clock::now() + 10s;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(10ms)) {
            recording = readFile(recording_);
            // The game may be writing a line as it is read.
            recording.resize(recording.rfind('\n') + 1);
            int keys = 0;
            std::istringstream lines(recording);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("key ", 0) != 0) continue;
                std::istringstream names(line.substr(4));
                for (std::string name; names >> name;) ++keys;
            }
            if (keys >= keysSent_) break;
        }
        return recording;
    }

    // The keys for the moment the replay stands on. Until a row is cleared each piece goes where
    // it helps, the first with a turn and a move; then each drops where it appears, so that the
    // stack soon tops out.
    Ahead keysAt(Moment m, const Program& p) {
        Ahead ahead{m, {}, {}, false};
        switch (m) {
            case Moment::NewPiece:
                if (p.gameState.lines == 0) {
                    const testing::RowPlan plan = testing::planForRow(p, plannedPieces_ == 0);
                    ahead.keys.insert(ahead.keys.end(), plan.rotations, "Return");
                    ahead.keys.insert(ahead.keys.end(), std::abs(plan.shift),
                                      plan.shift < 0 ? "Left" : "Right");
                    ahead.planned = true;
                }
                ahead.keys.push_back("Down");
                break;
            case Moment::GameOver:
                ahead.keys = {"Return"};
                break;
            case Moment::NameEntry:
                for (char c : kName) ahead.keys.push_back(std::string(1, c));
                ahead.keys.push_back("Return");
                break;
            case Moment::Prompt:
                break;
        }
        return ahead;
    }

    // What the window will show after the keys recorded so far: the next moment, and the one
    // after it if the first passes by itself. A player who looked away too long finds the
    // second.
    std::vector<Ahead> lookAhead(const std::string& recording, std::optional<Moment> actedOn) {
        std::vector<Ahead> ahead;
        RecordingReplay r(recording);
        EXPECT_EQ(r.keystrokes(), keysSent_) << "keys lost: " << recording;
        for (std::optional<Moment> last = actedOn; ahead.size() < 2;) {
            const std::optional<Moment> m = testing::nextMoment(r, last);
            if (!m) break;
            ahead.push_back(keysAt(*m, r.program()));
            ahead.back().picture = r.visual();
            if (*m != Moment::NewPiece) break;
            last = m;
        }
        return ahead;
    }

    // Waits up to 15 s for the window to show one of the moments; which one, or none with what
    // was last wrong with the first.
    std::optional<size_t> awaitWindow(XClient& x, const std::vector<Ahead>& ahead,
                                      WindowPicture& seen, std::string& fault) {
        fault = "no capture";
        for (auto until = std::chrono::steady_clock::now() + 15s;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
            if (!x.capture(window_, seen)) continue;
            for (size_t i = ahead.size(); i-- > 0;) {
                const std::string wrong =
                    testing::windowFault(seen, ahead[i].picture, ahead[i].moment);
                if (wrong.empty()) return i;
                if (i == 0) fault = wrong;
            }
        }
        return std::nullopt;
    }

    static constexpr std::string_view kName = "kim";
    std::string recording_;
    int keysSent_ = 0;
    int plannedPieces_ = 0;
    std::mt19937 gaps_{std::random_device{}()};
};

TEST_F(RecordedGame, ReplaysHeadlessToTheSamePictureAndHighScores) {
    XClient x(server_->display());
    ASSERT_TRUE(x.connected());
    playLikeAPlayer({"Return"});
    // From here on the player follows the replay of what the window has recorded: runs it on
    // to the next moment to act, waits for the window to show it, and acts on it.
    std::optional<Moment> actedOn;
    WindowPicture window;
    for (int moments = 0;; ++moments) {
        ASSERT_LT(moments, 60) << "the game did not end: " << readFile(recording_);
        const std::string recording = recordedKeys();
        const std::vector<Ahead> ahead = lookAhead(recording, actedOn);
        ASSERT_FALSE(ahead.empty()) << "the replay came to no moment to act: " << recording;
        std::string fault;
        const std::optional<size_t> shown = awaitWindow(x, ahead, window, fault);
        ASSERT_TRUE(shown) << "the window does not show " << nameOf(ahead[0].moment) << ", "
                           << fault << ": " << recording;
        const Ahead& now = ahead[*shown];
        if (now.moment == Moment::Prompt) break;
        actedOn = now.moment;
        plannedPieces_ += now.planned;
        playLikeAPlayer(now.keys);
    }
    const std::string recording = readFile(recording_);
    ASSERT_TRUE(game_->running());
    game_->stop();

    // The whole game headless: the picture the window ended on, the same high scores, and a
    // game that cleared a row, ended and took the name typed for its new high score.
    RecordingReplay r(recording);
    ASSERT_EQ(testing::nextMoment(r, Moment::NameEntry), Moment::Prompt) << recording;
    EXPECT_EQ(testing::mismatch(window, r.visual()), "") << recording;
    EXPECT_EQ(r.keystrokes(), keysSent_) << recording;
    const GameState& game = r.program().gameState;
    EXPECT_GE(game.lines, 1) << recording;
    const std::string highScores = gameDir_.read("hiscores.mvx");
    EXPECT_EQ(highScores, highScoresWithNewTop(game.score, game.lines, kName)) << recording;
    EXPECT_EQ(r.highScores(), highScores) << recording;
}

// A dead key and then a letter type the letter with its accent, as the desktop's compose table
// has it, and the game takes it in the PC's code page.
TEST_F(RecordedGame, ADeadKeyAndALetterTypeTheAccentedLetter) {
    XClient x(server_->display());
    ASSERT_TRUE(x.addKeys({"dead_acute", "dead_grave", "dead_diaeresis"}));
    // A key that the game has taken shows that it runs, its first picture shown and the new
    // keys known to it.
    key("e");
    ++keysSent_;
    ASSERT_TRUE(recordedKeys().ends_with("key e\n")) << readFile(recording_);
    struct Case {
        const char* deadKey;
        const char* letter;
        const char* typed;  // as the recording names the key
    };
    for (const Case& c : {Case{"dead_acute", "e", "key 130"}, Case{"dead_grave", "a", "key 133"},
                          Case{"dead_diaeresis", "u", "key 129"}}) {
        key(c.deadKey);
        key(c.letter);
        ++keysSent_;
        const std::string recording = recordedKeys();
        EXPECT_TRUE(recording.ends_with(std::string(c.typed) + "\n"))
            << c.deadKey << " " << c.letter << ":\n"
            << recording;
    }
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
