// SPDX-License-Identifier: GPL-2.0-or-later
// End-to-end runs of the whole program through morvex-sim.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hosts/headless/sim_runner.h"
#include "platform/tone_synth.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace morvex {
namespace {

using testing::CommandResult;
using testing::runCommand;
using testing::TempDir;

std::string defaultHighScoreFile() {
    std::string file;
    for (int i = 0; i < 10; ++i) file += "*** Morvex ***           100\r\n1\r\n";
    return file;
}

CommandResult runSim(const TempDir& dir, const std::string& script,
                     const std::string& options = "") {
    dir.write("script.txt", script);
    return runCommand(std::string(MORVEX_SIM_PATH) + " --dir " + dir.path() + " " + options + " " +
                      dir.file("script.txt") + " 2>&1");
}

TEST(Sim, FirstRunCreatesTheDefaultHighScoresAndNoKeyFile) {
    TempDir dir;
    const CommandResult r = runSim(dir, "wait 50\nkey Ctrl-Q\nwait 50\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("status: exited 1 at"), std::string::npos) << r.output;
    EXPECT_EQ(dir.read("hiscores.mvx"), defaultHighScoreFile());
    EXPECT_EQ(dir.read("hiscores.mvx").size(), 330u);
    EXPECT_FALSE(dir.exists("defkeys.mvx"));
}

TEST(Sim, CtrlQLeavesTheFilesUntouched) {
    TempDir dir;
    std::string table = defaultHighScoreFile();
    table.replace(25, 3, "777");
    dir.write("hiscores.mvx", table);
    dir.write("defkeys.mvx", "abcde");
    // The options screen looks for a key once a frame, every 13 ms.
    const CommandResult r = runSim(dir, "key Ctrl-Q\nwait 20\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("hiscores.mvx"), table);
    EXPECT_EQ(dir.read("defkeys.mvx"), "abcde");
}

TEST(Sim, ABadNumberInTheHighScoresStopsBeforeGraphicsWith106) {
    TempDir dir;
    std::string table = defaultHighScoreFile();
    table.replace(25, 3, "1x0");
    dir.write("hiscores.mvx", table);
    const CommandResult r = runSim(dir, "state " + dir.file("state.json") + "\n");
    EXPECT_EQ(r.status, 106);
    EXPECT_NE(r.output.find("Runtime error 106 at "), std::string::npos) << r.output;
    const size_t at = r.output.find("Runtime error 106 at ");
    ASSERT_NE(at, std::string::npos);
    // "Runtime error 106 at SSSS:OOOO." then CR LF
    const std::string place = r.output.substr(at + 21, 12);
    EXPECT_EQ(place.size(), 12u);
    EXPECT_EQ(place[4], ':');
    EXPECT_EQ(place.substr(9, 3), ".\r\n");
    EXPECT_EQ(dir.read("hiscores.mvx"), table);
}

TEST(Sim, AShortKeyFileGives26ForTheMissingCodes) {
    TempDir dir;
    dir.write("defkeys.mvx", "ab");
    const CommandResult r = runSim(dir, "state " + dir.file("state.json") + "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("status: running at 0 ms"), std::string::npos) << r.output;
    const std::string state = dir.read("state.json");
    EXPECT_NE(state.find("\"keyBindings\": {\"moveLeft\": 97, \"moveRight\": 98, \"rotate\": 26, "
                         "\"drop\": 26, \"speedDown\": 26}"),
              std::string::npos)
        << state;
}

TEST(Sim, TheSameSeedAndScriptGiveTheSameRun) {
    const std::string script = "wait 300\nkey Enter\nwait 2000\nkey Left Left Enter\nwait 1500\n";
    std::string states[2];
    for (std::string& state : states) {
        TempDir dir;
        const CommandResult r =
            runSim(dir, script + "state " + dir.file("s.json") + "\n", "--seed 7");
        EXPECT_EQ(r.status, 0) << r.output;
        state = dir.read("s.json");
    }
    EXPECT_FALSE(states[0].empty());
    EXPECT_EQ(states[0], states[1]);
}

int occurrences(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

std::string repeated(const std::string& word, int times) {
    std::string line;
    for (int i = 0; i < times; ++i) line += " " + word;
    return line;
}

// The options screen reads one key a frame, so 20 Spaces at once overflow the 15-key buffer: the
// line waits for room, and every Space flips "Next" and clicks.
TEST(Sim, AKeyLineLongerThanTheKeyboardBufferWaitsForRoomAndLosesNothing) {
    TempDir dir;
    const CommandResult r =
        runCommand("printf 'wait 20\\nkey" + repeated("Space", 20) + "\\nwait 500\\nstate " +
                   dir.file("s.json") + "\\ntones " + dir.file("t.txt") + "\\n' | " +
                   std::string(MORVEX_SIM_PATH) + " --dir " + dir.path() + " -");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(occurrences(dir.read("t.txt"), " 1000\n"), 20);
    EXPECT_NE(dir.read("s.json").find("\"showNext\": 1,"), std::string::npos);
    // Five keys had to wait a frame each for room.
    const size_t second = r.output.find('\n') + 1;
    const double lineEndMs = std::stod(r.output.substr(second + 3));
    EXPECT_GE(lineEndMs, 20 + 4 * 13);
    EXPECT_LE(lineEndMs, 20 + 6 * 13 + 1);
}

// A stored score of -5 lets F1's -1 take place 1: all 23 characters of a name typed in one line
// arrive, though name entry reads them faster than a frame.
TEST(Sim, ATypeLineOf23CharactersFillsTheWholeName) {
    TempDir dir;
    std::string table;
    for (int i = 0; i < 10; ++i) table += "*** Morvex ***           -5\r\n1\r\n";
    dir.write("hiscores.mvx", table);
    const CommandResult r = runSim(
        dir, "wait 20\nkey F1\nwait 100\ntype ABCDEFGHIJKLMNOPQRSTUVW\nkey Enter\nwait 50\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(dir.read("hiscores.mvx").substr(0, 29), "ABCDEFGHIJKLMNOPQRSTUVW  -1\r\n");
}

TEST(Sim, ABadScriptLineStopsWithItsNumber) {
    TempDir dir;
    const CommandResult r = runSim(dir, "wait 10\n# fine\n\nkey NoSuchKey\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("line 4"), std::string::npos) << r.output;
    EXPECT_FALSE(dir.exists("hiscores.mvx"));  // nothing ran
}

// A recording names the seed its game drew: it plays that game without --seed, and --seed still
// overrides it.
TEST(Sim, ARecordingPlaysWithTheSeedOfItsHeader) {
    const std::string keys =
        "wait 300\nkey Enter\nwait 2000.08\nkey Left Left Enter\nwait 1500.5\nkey Down\nwait 900\n";
    auto stateOf = [&](const std::string& header, const std::string& options) {
        TempDir dir;
        const CommandResult r =
            runSim(dir, header + keys + "state " + dir.file("s.json") + "\n", options);
        EXPECT_EQ(r.status, 0) << r.output;
        return dir.read("s.json");
    };
    const std::string seeded7 = stateOf("", "--seed 7");
    const std::string seeded8 = stateOf("", "--seed 8");
    ASSERT_NE(seeded7, seeded8);
    EXPECT_EQ(stateOf("# morvex-recording 1 seed 7\n", ""), seeded7);
    EXPECT_EQ(stateOf("# morvex-recording 1 seed 7\n", "--seed 8"), seeded8);
    EXPECT_NE(seeded7.find("\"clockMs\": 4700.58,"), std::string::npos) << seeded7;
}

struct RefusedCase {
    const char* script;
    int line;
    const char* reason;
};

TEST(Sim, ARecordingOfAnotherVersionOrADamagedLineIsRefusedWithItsLineNumber) {
    const RefusedCase cases[] = {
        {"# morvex-recording 2 seed 7\nwait 10\n", 1, "version 2"},
        {"# morvex-recording 1 seed x\nwait 10\n", 1, "seed"},
        {"# morvex-recording 1 seed 7\nwait 10\nkey Left\nwait 1.0001\n", 4, "wait"},
        {"# morvex-recording 1 seed 7\nwait 10\nkey Lef\n", 3, "unknown key 'Lef'"},
        {"# morvex-recording 1 seed 7\nwait 10\nke", 3, "unknown command 'ke'"},
    };
    for (const RefusedCase& c : cases) {
        TempDir dir;
        const CommandResult r = runSim(dir, c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.output.find("line " + std::to_string(c.line) + ": "), std::string::npos)
            << c.script << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.script << r.output;
        EXPECT_FALSE(dir.exists("hiscores.mvx")) << c.script;  // nothing ran
    }
}

TEST(Sim, StandardInputAnswersEachCommandWithTheClock) {
    TempDir dir;
    const CommandResult r =
        runCommand("printf 'wait 40\\nwait 2\\nkey Ctrl-Q\\nwait 20\\n' | " +
                   std::string(MORVEX_SIM_PATH) + " --dir " + dir.path() + " -");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output.substr(0, 12), "ok 40\nok 42\n") << r.output;
    EXPECT_NE(r.output.find("status: exited 1 at 52 ms"), std::string::npos) << r.output;
}

// The two sound files of a run hold every change since the start, however it is kept: the text
// line by line, and the WAV the whole log rendered at once, after a RIFF header.
TEST(Sim, TonesAndWavHoldEveryChangeSinceTheStart) {
    TempDir dir;
    SimRunner sim({dir.path(), 3, false});
    std::string error;
    // Clicks among the options screen's frames, then a game with its effects and the sound box.
    for (const char* line :
         {"wait 300", "key Space", "wait 40", "key Space", "wait 13", "key Space Down Space",
          "wait 700", "key Enter", "wait 900", "key Ctrl-S", "wait 200", "key Ctrl-S", "wait 200",
          "key Down", "wait 3000", "key Esc", "wait 400", "key Space", "wait 100"})
        ASSERT_TRUE(sim.executeLine(line, error)) << line << ": " << error;
    ASSERT_TRUE(sim.executeLine("tones " + dir.file("t.txt"), error)) << error;
    ASSERT_TRUE(sim.executeLine("wav " + dir.file("t.wav"), error)) << error;

    const std::vector<ToneChange> log = sim.host().toneLog();
    int sounding = 0;
    std::string text;
    for (const ToneChange& t : log) {
        char line[64];
        std::snprintf(line, sizeof line, "%lld.%03lld %d\n", static_cast<long long>(t.atUs / 1000),
                      static_cast<long long>(t.atUs % 1000), t.hz);
        text += line;
        sounding += t.hz != 0;
    }
    EXPECT_GE(sounding, 3) << "the clicks and the game's tones are in the log";
    EXPECT_EQ(dir.read("t.txt"), text);

    const std::vector<int16_t> samples = renderToneLog(log, sim.clockUs());
    ASSERT_EQ(static_cast<int64_t>(samples.size()), sim.clockUs() * kToneSampleRate / 1000000);
    const std::string wav = dir.read("t.wav");
    ASSERT_EQ(wav.size(), 44 + 2 * samples.size());
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.substr(36, 4), "data");
    size_t differ = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto got = static_cast<int16_t>(static_cast<uint8_t>(wav[44 + 2 * i]) |
                                              static_cast<uint8_t>(wav[45 + 2 * i]) << 8);
        differ += got != samples[i];
    }
    EXPECT_EQ(differ, 0u);
}

}  // namespace
}  // namespace morvex
