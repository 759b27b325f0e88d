// SPDX-License-Identifier: GPL-2.0-or-later
// End-to-end runs of the whole program through morvex-sim.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "hosts/headless/sim_runner.h"
#include "hosts/shared/key_recorder.h"
#include "platform/tone_synth.h"
#include "tests/run_command.h"
#include "tests/temp_dir.h"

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

// A recording names the seed its game drew: it plays that game without --seed, by name or piped
// on the standard input, and --seed still overrides it.
TEST(Sim, ARecordingPlaysWithTheSeedOfItsHeader) {
    const std::string keys =
        "wait 300\nkey Enter\nwait 2000.08\nkey Left Left Enter\nwait 1500.5\nkey Down\nwait 900\n";
    auto stateOf = [&](const std::string& header, const std::string& options, bool piped) {
        TempDir dir;
        dir.write("game.sim", header + keys);
        const std::string sim = std::string(MORVEX_SIM_PATH) + " --dir " + dir.path() +
                                " --state " + dir.file("s.json") + " " + options;
        const CommandResult r = runCommand(piped ? sim + " - < " + dir.file("game.sim")
                                                 : sim + " " + dir.file("game.sim"));
        EXPECT_EQ(r.status, 0) << r.output;
        return dir.read("s.json");
    };
    const std::string seeded7 = stateOf("", "--seed 7", false);
    const std::string seeded8 = stateOf("", "--seed 8", false);
    ASSERT_NE(seeded7, seeded8);
    for (const bool piped : {false, true}) {
        EXPECT_EQ(stateOf("# morvex-recording 1 seed 7\n", "", piped), seeded7) << piped;
        EXPECT_EQ(stateOf("# morvex-recording 2 seed 7\n", "", piped), seeded7) << piped;
        EXPECT_EQ(stateOf("# morvex-recording 1 seed 7\n", "--seed 8", piped), seeded8) << piped;
    }
    EXPECT_NE(seeded7.find("\"clockMs\": 4700.58,"), std::string::npos) << seeded7;
}

// The last landing ends with a wait at 4712.12 ms; the program then draws the banner and looks
// at the keyboard once, to drain what came while the piece landed, before the banner's first
// frame waits. A key at that look is drained and the banner stays; the same key given in the
// next wait, as a line without its look gives it, ends the banner, and the high scores show.
TEST(Sim, AKeyAtALookComesAtThatLookOfTheProgramAfterItsWait) {
    std::string game = "# morvex-recording 3 seed 42\nwait 400\nkey Enter\n";
    for (int piece = 0; piece < 14; ++piece) game += "wait 250\nkey Down\n";
    game += "wait 812.12\n";
    struct Case {
        std::string keys;
        int visualPage;  // 0: the game's page with the banner; 1: the high scores
    };
    const Case cases[] = {
        {"look 1\nkey Space\n", 0},
        {"key Space\n", 1},
        // At a later look, the banner's first, it ends the banner as well.
        {"look 2\nkey Space\n", 1},
    };
    for (const Case& c : cases) {
        for (const bool piped : {false, true}) {
            SCOPED_TRACE(c.keys + (piped ? " piped" : " by name"));
            TempDir dir;
            dir.write("game.sim", game + c.keys + "wait 1000\n");
            const std::string sim = std::string(MORVEX_SIM_PATH) + " --dir " + dir.path() +
                                    " --state " + dir.file("s.json");
            const CommandResult r = runCommand(piped ? sim + " - < " + dir.file("game.sim")
                                                     : sim + " " + dir.file("game.sim"));
            EXPECT_EQ(r.status, 0) << r.output;
            const std::string state = dir.read("s.json");
            EXPECT_NE(state.find("\"visualPage\": " + std::to_string(c.visualPage) + ","),
                      std::string::npos)
                << state.substr(0, 80);
            EXPECT_NE(state.find("\"lastKey\": 32,"), std::string::npos) << state.substr(0, 200);
        }
    }
}

struct RefusedCase {
    const char* script;
    int line;
    const char* reason;
};

// Refused before anything runs: no file of the game is made, none of the viewer's is written.
TEST(Sim, ARecordingOfAnotherVersionOrADamagedLineIsRefusedWithItsLineNumber) {
    const RefusedCase cases[] = {
        {"# morvex-recording 4 seed 7\nwait 10\n", 1, "version 4"},
        {"# morvex-recording 1 seed x\nwait 10\n", 1, "seed"},
        {"#morvex-recording 2 seed 7\nwait 10\n", 1, "damaged"},
        {"# morvex-recording 1 seed 7\nwait 10\nkey Left\nwait 1.0001\n", 4, "wait"},
        {"# morvex-recording 1 seed 7\nwait 10\nkey Lef\n", 3, "unknown key 'Lef'"},
        {"# morvex-recording 1 seed 7\nwait 10\nke", 3, "unknown command 'ke'"},
        {"# morvex-recording 1 seed 7\nwait 10\nkey Enter\n# morvex-recording 1 seed 8\n", 4,
         "second"},
        {"# morvex-recording 2 seed 7\nkey Enter\nstate NOTES\n", 3, "'state'"},
        {"# morvex-recording 2 seed 7\nwait 10\nsnap NOTES\n", 3, "'snap'"},
        {"# morvex-recording 2 seed 7\nwav NOTES\n", 2, "'wav'"},
        {"# morvex-recording 2 seed 7\nwait 999999999999\n", 2, "at most 86400000 ms"},
        {"# morvex-recording 2 seed 7\nwait 86400000\nkey Enter\nwait 1\n", 4, "more than"},
    };
    for (const RefusedCase& c : cases) {
        TempDir dir;
        dir.write("notes.txt", "mine");
        std::string script = c.script;
        const size_t notes = script.find("NOTES");
        if (notes != std::string::npos) script.replace(notes, 5, dir.file("notes.txt"));
        const CommandResult r = runSim(dir, script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.output.find("line " + std::to_string(c.line) + ": "), std::string::npos)
            << c.script << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.script << r.output;
        EXPECT_FALSE(dir.exists("hiscores.mvx")) << c.script;  // nothing ran
        EXPECT_EQ(dir.read("notes.txt"), "mine") << c.script;
    }
}

// A recording that is not there, or is no file, is refused as a damaged one is: status 2, at
// once, and before anything runs.
TEST(Sim, ARecordingThatCannotBeReadIsRefusedWithStatus2) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    dir.write("huge.sim", std::string(kMaxLineBytes + 10, 'k'));
    const std::pair<std::string, const char*> cases[] = {
        {dir.file("missing.sim"), "No such file"},
        {dir.file("fifo"), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir.path(), "not a regular file"},
        {dir.file("huge.sim"), "line 1: a line of more than"},
    };
    for (const auto& [path, reason] : cases) {
        // The shell's timeout ends a runner that would wait on the FIFO.
        const CommandResult r = runCommand("timeout 10 " + std::string(MORVEX_SIM_PATH) +
                                           " --dir " + dir.path() + " " + path + " 2>&1");
        EXPECT_EQ(r.status, 2) << path << r.output;
        EXPECT_NE(r.output.find(reason), std::string::npos) << path << r.output;
        EXPECT_FALSE(dir.exists("hiscores.mvx")) << path;
    }
}

TEST(Sim, ASeedIsANumberFrom0To4294967295) {
    const std::pair<const char*, int> cases[] = {
        {"0", 1}, {"4294967295", 1}, {"-1", 2}, {"4294967296", 2}, {"0x10", 2}, {"", 2}, {"7a", 2},
    };
    for (const auto& [seed, status] : cases) {
        TempDir dir;
        const CommandResult r =
            runSim(dir, "key Ctrl-Q\nwait 20\n", std::string("--seed '") + seed + "'");
        EXPECT_EQ(r.status, status) << seed << ": " << r.output;
    }
}

// A version 2 recording starts from the files it carries, put in the runner's directory in
// place of what is there (a link replaced, not written through); nothing else there is touched.
TEST(Sim, ARecordingStartsFromTheFilesItCarries) {
    TempDir dir;
    dir.write("notes.txt", "mine");
    ASSERT_EQ(::symlink(dir.file("notes.txt").c_str(), dir.file("defkeys.mvx").c_str()), 0);
    dir.write("hiscores.mvx", defaultHighScoreFile());
    std::string table = defaultHighScoreFile();
    table.replace(25, 3, "777");
    const std::string recording =
        recordingHeader(4) + "\n" + startFileLine({"defkeys.mvx", std::string("jlkim")}) + "\n" +
        startFileLine({"hiscores.mvx", table}) + "\nwait 20\nkey Ctrl-Q\nwait 20\n";
    const CommandResult r = runSim(dir, recording, "--state " + dir.file("s.json"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(dir.read("notes.txt"), "mine");
    EXPECT_EQ(dir.read("defkeys.mvx"), "jlkim");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("defkeys.mvx")));
    EXPECT_EQ(dir.read("hiscores.mvx"), table);
    EXPECT_NE(dir.read("s.json").find("\"keyBindings\": {\"moveLeft\": 106, \"moveRight\": 108, "
                                      "\"rotate\": 109, \"drop\": 107, \"speedDown\": 105}"),
              std::string::npos)
        << dir.read("s.json");

    // Carried as absent, a file is taken away: the game starts as it did, without one.
    TempDir other;
    other.write("defkeys.mvx", "abcde");
    const CommandResult absent = runSim(
        other, recordingHeader(4) + "\nfile defkeys.mvx absent\nwait 20\nkey Ctrl-Q\nwait 20\n",
        "--state " + other.file("s.json"));
    EXPECT_EQ(absent.status, 1) << absent.output;
    EXPECT_FALSE(other.exists("defkeys.mvx"));
    EXPECT_NE(other.read("s.json").find("\"moveLeft\": 75,"), std::string::npos)
        << other.read("s.json");
}

// The window's recorder ends its recording with the wait up to the program's end: replayed, the
// program ends as the game did, and the runner says so.
TEST(Sim, ARecordingEndsWhereItsProgramEnded) {
    TempDir played;
    SimRunner game({played.path(), 6, false});
    std::string error;
    ASSERT_TRUE(game.executeLine("wait 50", error)) << error;
    ASSERT_TRUE(game.executeLine("key Ctrl-Q", error)) << error;
    ASSERT_TRUE(game.executeLine("wait 1000", error)) << error;
    ASSERT_TRUE(game.exited());
    const int64_t endUs = game.clockUs();
    ASSERT_GT(endUs, 50000) << "the program takes a moment to end after its key";

    TempDir dir;
    KeyRecorder recorder;
    std::string reason;
    ASSERT_TRUE(recorder.open(dir.file("game.sim"), 6, reason)) << reason;
    recorder.record(50000, {Keystroke::plain(17)});
    recorder.finish(endUs);
    const CommandResult r = runCommand(std::string(MORVEX_SIM_PATH) + " --dir " + dir.path() + " " +
                                       dir.file("game.sim"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("status: exited 1 at " + formatMs(endUs) + " ms"), std::string::npos)
        << r.output;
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
