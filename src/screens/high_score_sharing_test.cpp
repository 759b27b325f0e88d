// SPDX-License-Identifier: GPL-2.0-or-later
// Games that share one high-score file: a save enters its result into the table as the file
// holds it at that moment, under the file's lock, so that no game drops a result that another
// saved after this one loaded the table, and the screen then shows the table as saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/program_exit.h"
#include "screens/high_score_file.h"
#include "screens/high_score_ranking.h"
#include "screens/high_score_screen.h"
#include "tests/child_process_as.h"
#include "tests/screen_test_support.h"

namespace morvex {
namespace {

using testing::tableBytes;
using testing::TempDir;

std::string record(const std::string& name, int32_t score, int16_t lines) {
    std::string padded = name;
    padded.resize(kNameLength, ' ');
    return padded + std::to_string(score) + "\r\n" + std::to_string(lines) + "\r\n";
}

// Scores 1000, 900, ..., 100 under the names "Earlier 1" to "Earlier 10".
std::string earlierFile() {
    std::string file;
    for (int place = 1; place <= 10; ++place)
        file += record("Earlier " + std::to_string(place), 1100 - 100 * place, 1);
    return file;
}

// The table that a file holds, as a game loads it.
HighScoreTable tableOf(const std::string& file) {
    TempDir dir;
    dir.write(kHighScoreFileName, file);
    HeadlessHost host;
    Program program(host, dir.path());
    loadHighScores(program);
    return program.highScoreTable;
}

std::vector<Keystroke> typed(const std::string& text, bool thenAKey) {
    std::vector<Keystroke> keys;
    for (char c : text) keys.push_back(Keystroke::plain(static_cast<uint8_t>(c)));
    keys.push_back(Keystroke::plain(kKeyEnter));
    if (thenAKey) keys.push_back(Keystroke::plain('x'));
    return keys;
}

// One game on the directory, from its start-up to the high-score screen after a game.
struct Game {
    explicit Game(const std::string& directory) : program(host, directory) {
        loadHighScores(program);
        program.screen.openGraphics();
        program.imageBuffer.assign(program.screen.imageSize(230, 0, 409, 39), 0);
    }
    // The screen with this result and these keys; false when it waits at the prompt still.
    bool finish(int32_t score, const std::vector<Keystroke>& keys) {
        program.gameState.score = score;
        program.gameState.lines = 7;
        int64_t at = host.nowUs();
        for (const Keystroke& k : keys) host.scheduleKey(at += 1000, k);
        try {
            showHighScores(program);
        } catch (const HeadlessIdle&) {
            return false;
        }
        return true;
    }

    HeadlessHost host;
    Program program;
};

int pagesDiffering(const ScreenServices& a, const ScreenServices& b) {
    int n = 0;
    for (int y = 0; y < ScreenServices::kHeight; ++y)
        for (int x = 0; x < ScreenServices::kWidth; ++x)
            n += a.pixelOf(1, x, y) != b.pixelOf(1, x, y);
    return n;
}

struct Meanwhile {
    const char* name;
    // What happens to the directory between this game's start-up and its save.
    std::function<void(const std::string& directory)> happen;
};

const Meanwhile kMeanwhile[] = {
    {"another game saves 716",
     [](const std::string& d) { EXPECT_TRUE(Game(d).finish(716, typed("Player 0", true))); }},
    {"another game saves the same score first",
     [](const std::string& d) { EXPECT_TRUE(Game(d).finish(500, typed("Player 0", true))); }},
    {"two other games save, one pushing the other down",
     [](const std::string& d) {
         EXPECT_TRUE(Game(d).finish(650, typed("Player 2", true)));
         EXPECT_TRUE(Game(d).finish(2000, typed("Player 0", true)));
     }},
    {"other games fill the table above this result",
     [](const std::string& d) {
         std::string file;
         for (int i = 0; i < 10; ++i) file += record("Better", 5000, 50);
         std::ofstream(d + "/" + kHighScoreFileName, std::ios::binary) << file;
     }},
    {"the file is removed",
     [](const std::string& d) { std::filesystem::remove(d + "/" + kHighScoreFileName); }},
};

void PrintTo(const Meanwhile& m, std::ostream* os) {
    *os << m.name;
}

class SharedTable : public ::testing::TestWithParam<Meanwhile> {};

// Two games load the same table; the other saves first, then this one saves 500. The file keeps
// both results, ranked by the game's rules, and this game's table and screen are the file's.
TEST_P(SharedTable, ASaveKeepsWhatAnotherGameSavedAndShowsTheTableSaved) {
    TempDir dir;
    dir.write(kHighScoreFileName, earlierFile());
    Game game(dir.path());
    GetParam().happen(dir.path());
    const std::optional<std::string> before =
        dir.exists(kHighScoreFileName) ? std::optional(dir.read(kHighScoreFileName)) : std::nullopt;
    EXPECT_FALSE(game.finish(500, typed("Player 1", false)));

    // What one game alone on the file as it was before this save would have saved and shown.
    HighScoreTable expected = tableOf(before.value_or(earlierFile()));
    const int place = highScorePlace(expected, 500);
    TempDir alone;
    if (before) alone.write(kHighScoreFileName, *before);
    Game reference(alone.path());
    if (!before) {
        alone.write(kHighScoreFileName, earlierFile());
        reference.program.highScoreTable = tableOf(earlierFile());
        std::filesystem::remove(alone.file(kHighScoreFileName));
    }
    EXPECT_FALSE(
        reference.finish(500, place > 0 ? typed("Player 1", false) : std::vector<Keystroke>{}));
    if (place > 0) {
        insertHighScore(expected, place, 500, 7);
        const std::string name = "Player 1";
        std::copy(name.begin(), name.end(), expected.entries[place - 1].name.begin());
    }

    const std::string saved = dir.exists(kHighScoreFileName) ? dir.read(kHighScoreFileName) : "";
    if (place > 0) {
        EXPECT_EQ(saved, tableBytes(expected));
    } else {
        EXPECT_EQ(saved, *before) << "a table without a place for the result is left alone";
    }
    EXPECT_EQ(tableBytes(game.program.highScoreTable), tableBytes(expected));
    EXPECT_EQ(tableBytes(reference.program.highScoreTable), tableBytes(expected));
    EXPECT_EQ(pagesDiffering(game.program.screen, reference.program.screen), 0)
        << "the screen does not show the table as saved";
    EXPECT_EQ(dir.names(), std::vector<std::string>{kHighScoreFileName});
}

INSTANTIATE_TEST_SUITE_P(Games, SharedTable, ::testing::ValuesIn(kMeanwhile), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
});

// Games in several processes saving at the same moments, each from its own table in memory:
// the file ends with the ten best results of them all, none lost to a save that overlapped it.
TEST(SharedTableProcesses, TheFileEndsWithTheBestResultsOfAllTheGames) {
    constexpr int kProcesses = 3;
    constexpr int kGamesEach = 40;
    TempDir dir;
    dir.write(kHighScoreFileName, earlierFile());
    // Distinct scores in a random order for each process, known here as in the child.
    std::vector<std::vector<int32_t>> scoresOf(kProcesses);
    std::vector<int32_t> all;
    for (int p = 0; p < kProcesses; ++p) {
        for (int n = 0; n < kGamesEach; ++n) scoresOf[p].push_back(2000 + kProcesses * n + p);
        std::shuffle(scoresOf[p].begin(), scoresOf[p].end(), std::mt19937(p + 1));
        all.insert(all.end(), scoresOf[p].begin(), scoresOf[p].end());
    }
    const std::vector<int> statuses = testing::inChildProcessesAtOnce(kProcesses, [&](int p) {
        HeadlessHost host;
        Program program(host, dir.path());
        try {
            loadHighScores(program);
            for (const int32_t score : scoresOf[p]) {
                // As the screen does: ranked against the table in memory, then saved.
                const int place = highScorePlace(program.highScoreTable, score);
                if (place == 0) continue;
                insertHighScore(program.highScoreTable, place, score, static_cast<int16_t>(p));
                saveHighScore(program, place);
            }
        } catch (const ProgramExit& e) {
            return e.status;
        }
        return 0;
    });
    for (const int status : statuses) EXPECT_EQ(status, 0);
    std::sort(all.begin(), all.end(), std::greater<>());
    const HighScoreTable table = tableOf(dir.read(kHighScoreFileName));
    for (int i = 0; i < kHighScoreCount; ++i) {
        EXPECT_EQ(table.entries[i].score, all[i]) << "place " << i + 1;
        EXPECT_EQ(table.entries[i].lines, (all[i] - 2000) % kProcesses) << "place " << i + 1;
    }
}

}  // namespace
}  // namespace morvex
