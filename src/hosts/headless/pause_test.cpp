// SPDX-License-Identifier: GPL-2.0-or-later
// The Pause key on the headless host: the program holds still, silent, until the next key, which
// it never sees, and then goes on as if nothing had happened, only later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "hosts/headless/sim_output.h"
#include "hosts/headless/sim_runner.h"
#include "tests/play_test_support.h"
#include "play/row_completion.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

using testing::drawWellRows;
using testing::ObservingHost;
using testing::TempDir;

constexpr int64_t kMs = 1000;

std::vector<uint8_t> visualPage(const Program& p) {
    const uint8_t* page = p.screen.page(p.screen.visualPage());
    return {page, page + ScreenServices::kWidth * ScreenServices::kHeight};
}

// The tone log with the pause cut out: when a tone sounded, the silence where the pause starts
// and the tone taken up again where it ends go; what came after moves back by its length.
std::vector<ToneChange> withoutPause(const std::vector<ToneChange>& log, int64_t fromUs,
                                     int64_t lengthUs, bool toneSounded) {
    std::vector<ToneChange> out;
    bool silenceSeen = !toneSounded;
    bool resumeSeen = !toneSounded;
    for (const ToneChange& t : log) {
        if (!silenceSeen && t.atUs >= fromUs) {
            silenceSeen = true;
            continue;
        }
        if (!resumeSeen && t.atUs >= fromUs + lengthUs) {
            resumeSeen = true;
            continue;
        }
        out.push_back({t.atUs < fromUs ? t.atUs : t.atUs - lengthUs, t.hz});
    }
    return out;
}

void expectSameTones(const std::vector<ToneChange>& got, const std::vector<ToneChange>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].atUs, want[i].atUs) << i;
        EXPECT_EQ(got[i].hz, want[i].hz) << i;
    }
}

// A row-clearing effect, with the program's picture and clock at the start of every wait.
struct EffectRun {
    std::vector<ToneChange> tones;
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> waits;
    std::vector<uint8_t> finalPicture;
    int64_t endUs = 0;
    bool keyWaiting = false;
};

// pauseAtUs < 0: no pause. endKey: the key that ends the pause, lengthUs after it began.
EffectRun runEffect(int64_t pauseAtUs, int64_t lengthUs, Keystroke endKey) {
    TempDir dir;
    ObservingHost host;
    Program program(host, dir.path());
    program.screen.openGraphics();
    program.imageBuffer.assign(program.screen.imageSize(230, 0, 409, 39), 0);
    program.gameSettings.soundOn = true;
    program.gameSettings.effectsSpeed = 1;  // Regular: a tone for every step of every cell
    drawWellRows(program, {{24, "4444444444"}, {23, "1.2"}});
    EffectRun run;
    host.onWait = [&] { run.waits.emplace_back(host.nowUs(), visualPage(program)); };
    if (pauseAtUs >= 0) {
        host.schedulePause(pauseAtUs);
        host.scheduleKey(pauseAtUs + lengthUs, endKey);
    }
    completeRows(program);
    run.tones = host.toneLog();
    run.finalPicture = visualPage(program);
    run.endUs = host.scriptUs();
    run.keyWaiting = program.console.keyPressed();
    return run;
}

struct PauseCase {
    const char* name;
    int64_t atUs;  // in the middle of a tone of the effect, or between two
    int64_t lengthUs;
    Keystroke endKey;
};

TEST(Pause, InTheMiddleOfAnEffectHoldsItSilentAndItGoesOnUnchanged) {
    const EffectRun plain = runEffect(-1, 0, {});
    ASSERT_GT(plain.tones.size(), 20u);
    const PauseCase cases[] = {
        {"in a tone, ended by Left", 73500, 2000 * kMs, Keystroke::extendedKey(kScanLeft)},
        {"in a tone, ended by Esc", 150250, 30 * kMs, Keystroke::plain(kKeyEsc)},
        {"where a tone changes, ended by a", 77 * kMs, 5 * kMs, Keystroke::plain('a')},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EffectRun paused = runEffect(c.atUs, c.lengthUs, c.endKey);
        // The program's own timeline is the same, wait for wait and picture for picture.
        ASSERT_EQ(paused.waits.size(), plain.waits.size());
        for (size_t i = 0; i < plain.waits.size(); ++i) {
            EXPECT_EQ(paused.waits[i].first, plain.waits[i].first) << i;
            EXPECT_TRUE(paused.waits[i].second == plain.waits[i].second) << "picture " << i;
        }
        EXPECT_TRUE(paused.finalPicture == plain.finalPicture);
        EXPECT_EQ(paused.endUs, plain.endUs + c.lengthUs);
        // Silence from the pause's start to its end, and the tone that sounded taken up again.
        int64_t soundingHz = 0;
        for (const ToneChange& t : plain.tones)
            if (t.atUs <= c.atUs) soundingHz = t.hz;
        ASSERT_NE(soundingHz, 0) << "the pause should come while a tone sounds";
        bool silenced = false;
        bool resumed = false;
        for (const ToneChange& t : paused.tones) {
            if (t.atUs > c.atUs && t.atUs < c.atUs + c.lengthUs)
                ADD_FAILURE() << "a tone change during the pause at " << t.atUs;
            silenced |= t.atUs == c.atUs && t.hz == 0;
            resumed |= t.atUs == c.atUs + c.lengthUs && t.hz == soundingHz;
        }
        EXPECT_TRUE(silenced);
        EXPECT_TRUE(resumed);
        EXPECT_EQ(paused.tones.size(), plain.tones.size() + 2);
        expectSameTones(withoutPause(paused.tones, c.atUs, c.lengthUs, true), plain.tones);
        // The key that ended the pause is gone.
        EXPECT_FALSE(paused.keyWaiting);
    }
}

// A whole game through the runner: the script's lines, then the state and the picture.
struct GameRun {
    std::string state;
    std::vector<uint8_t> picture;
    std::vector<ToneChange> tones;
    std::vector<std::string> statesDuringPause;
    std::vector<std::vector<uint8_t>> picturesDuringPause;
};

GameRun runGame(const std::vector<std::string>& lines) {
    TempDir dir;
    SimRunner sim({dir.path(), 5, false});
    GameRun run;
    for (const std::string& line : lines) {
        if (line == "look") {
            run.statesDuringPause.push_back(stateJson(sim.program(), sim.host().nowUs()));
            run.picturesDuringPause.push_back(visualPage(sim.program()));
            continue;
        }
        std::string error;
        EXPECT_TRUE(sim.executeLine(line, error)) << line << ": " << error;
    }
    EXPECT_FALSE(sim.exited());
    run.state = stateJson(sim.program(), sim.host().nowUs());
    run.picture = visualPage(sim.program());
    run.tones = sim.host().toneLog();
    return run;
}

// The piece falls at level 0 a row every 800 ms, in waits of ticks that a key would end; a pause
// in one holds the piece where it is, and the key that ends the pause moves nothing.
TEST(Pause, InTheMiddleOfAFallWaitHoldsTheGameAndTheEndingKeyIsNotSeen) {
    const std::vector<std::string> start = {"wait 300", "key Enter", "wait 1000.04"};
    const std::vector<std::string> rest = {"wait 2500", "key Left", "wait 1500"};
    std::vector<std::string> plainLines = start;
    plainLines.insert(plainLines.end(), rest.begin(), rest.end());
    const GameRun plain = runGame(plainLines);

    std::vector<std::string> pausedLines = start;
    pausedLines.insert(pausedLines.end(),
                       {"key Pause", "look", "wait 3000", "look", "key Left", "look"});
    pausedLines.insert(pausedLines.end(), rest.begin(), rest.end());
    const GameRun paused = runGame(pausedLines);

    // Nothing moves while it lasts, and the Left that ends it changes nothing either.
    ASSERT_EQ(paused.statesDuringPause.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(paused.statesDuringPause[i], paused.statesDuringPause[0]) << i;
        EXPECT_TRUE(paused.picturesDuringPause[i] == paused.picturesDuringPause[0]) << i;
    }
    EXPECT_EQ(paused.state, plain.state);
    EXPECT_TRUE(paused.picture == plain.picture);
    EXPECT_NE(paused.state.find("\"clockMs\": 5300.04,"), std::string::npos) << paused.state;
    expectSameTones(withoutPause(paused.tones, 1300040, 3000 * kMs, false), plain.tones);

    // The Left would have moved the piece had it reached the game.
    std::vector<std::string> seenLines = start;
    seenLines.insert(seenLines.end(), {"key Left"});
    seenLines.insert(seenLines.end(), rest.begin(), rest.end());
    EXPECT_NE(runGame(seenLines).state, plain.state);
}

}  // namespace
}  // namespace morvex
