// SPDX-License-Identifier: GPL-2.0-or-later
// morvex-golden-player: plays a game on the headless runner towards one of the moments the
// golden games must hold, and writes it as a recording when the game reached it; trying seed
// after seed until one does. The pieces are placed with a stacker's rules (few holes, a low and
// even stack, the right-hand column kept open for a long piece), so that clears of several rows
// come; each landing, level and eaten cell is read from the program as it plays.
//
//     morvex-golden-player GOAL OUT.sim [FIRST_SEED]
//
// GOAL: four-rows (four rows at once, and a new level), slow-rows and regular-rows (two rows or
// more at once under that speed of the effect), amoeba-row (the spreading amoeba eats three
// cells or more of one row).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "hosts/headless/sim_runner.h"
#include "hosts/shared/sim_script.h"
#include "platform/key_codes.h"
#include "screen_kind.h"
#include "tests/temp_dir.h"
#include "well_grid.h"

namespace morvex {
namespace {

using bot::GridPiece;
using bot::ScreenKind;
using bot::WellGrid;

constexpr int kOptionCount = 8;
constexpr int kOptionValueCount[kOptionCount] = {2, 5, 10, 5, 4, 3, 5, 3};
constexpr int64_t kKeyGapUs = 40000;
constexpr int64_t kStepUs = 20000;

struct Goal {
    std::string name;
    std::array<int16_t, kOptionCount> options;  // show next, shape, level, height, set, effects,
                                                // amoeba, appearing blocks
    bool drop = true;                           // or let each piece fall by itself
    int64_t maxGameUs = 600000000;
};

struct Progress {
    int mostRowsAtOnce = 0;
    int levelUps = 0;
    int longestRowEaten = 0;  // cells the amoeba ate in one row
};

bool reached(const Goal& goal, const Progress& p) {
    if (goal.name == "four-rows") return p.mostRowsAtOnce >= 4 && p.levelUps >= 1;
    if (goal.name == "slow-rows" || goal.name == "regular-rows") return p.mostRowsAtOnce >= 2;
    if (goal.name == "amoeba-row") return p.longestRowEaten >= 3;
    return false;
}

class Player {
  public:
    Player(const std::string& dir, uint32_t seed) : sim_({dir, seed, false}) {
        lines_.push_back(std::string(kRecordingMark) + " 1 seed " + std::to_string(seed));
    }

    void wait(int64_t us) {
        SimCommand c;
        c.kind = SimCommand::Kind::Wait;
        c.waitUs = us;
        std::string error;
        sim_.execute(c, error);
        // Waits in a row are one wait: the program runs on the same either way.
        if (!lines_.empty() && lines_.back().rfind("wait ", 0) == 0) {
            pendingWaitUs_ += us;
            lines_.back() = "wait " + formatMs(pendingWaitUs_);
        } else {
            pendingWaitUs_ = us;
            lines_.push_back("wait " + formatMs(us));
        }
    }
    void key(Keystroke k) {
        SimCommand c;
        c.kind = SimCommand::Kind::Key;
        c.keys = {ScriptKey{k}};
        std::string error;
        sim_.execute(c, error);
        lines_.push_back("key " + keyName(k));
        wait(kKeyGapUs);
    }
    ScreenKind screen() { return bot::screenShown(sim_.program().screen); }
    bool waitFor(ScreenKind kind, int64_t maxUs) {
        for (int64_t waited = 0; waited < maxUs; waited += kStepUs) {
            if (screen() == kind) return true;
            if (sim_.exited()) return false;
            wait(kStepUs);
        }
        return screen() == kind;
    }
    Program& program() { return sim_.program(); }
    const std::vector<std::string>& lines() const { return lines_; }
    int64_t clockUs() { return sim_.clockUs(); }

  private:
    SimRunner sim_;
    std::vector<std::string> lines_;
    int64_t pendingWaitUs_ = 0;
};

int dealt(const Program& p) {
    int sum = 0;
    for (int16_t n : p.gameState.statistics) sum += n;
    return sum;
}

WellGrid boardWithoutPiece(const Program& p) {
    WellGrid grid = bot::readWell(p.screen, 0, p.cellGeometry);
    bot::paint(grid, bot::gridPieceOf(p.fallingPiece, p.cellGeometry), 0);
    return grid;
}

// A stacker's measure of a board after a landing: lower is better.
double badness(const WellGrid& grid, int cleared, bool keepWellOpen) {
    int holes = 0, aggregate = 0, bumps = 0, previous = -1, highest = 0, inWell = 0;
    for (int c = 0; c < grid.columns; ++c) {
        int height = 0;
        bool roof = false;
        for (int r = 0; r < grid.rows; ++r) {
            if (grid.occupied(c, r)) {
                if (!roof) height = grid.rows - r;
                roof = true;
                if (c == grid.columns - 1) ++inWell;
            } else if (roof) {
                ++holes;
            }
        }
        aggregate += height;
        highest = std::max(highest, height);
        if (previous >= 0 && !(keepWellOpen && c == grid.columns - 1))
            bumps += std::abs(height - previous);
        previous = height;
    }
    double score = 0.5 * aggregate + 4.0 * holes + 0.4 * bumps;
    if (highest > grid.rows / 2) score += 3.0 * (highest - grid.rows / 2);
    if (keepWellOpen) {
        score += 6.0 * inWell;
        score -= cleared >= 4 ? 100.0 : -2.0 * cleared;
    } else {
        score -= 3.0 * cleared;
    }
    return score;
}

struct Move {
    int rotations = 0, shift = 0;
};

Move bestMove(const WellGrid& board, const GridPiece& spawned, bool keepWellOpen) {
    Move best;
    double bestScore = 1e18;
    GridPiece turned = spawned;
    for (int rotations = 0; rotations < 4; ++rotations) {
        if (rotations > 0 && !bot::rotate(board, turned)) break;
        for (int shift = -board.columns; shift <= board.columns; ++shift) {
            GridPiece moved = turned;
            bool ok = true;
            for (int i = 0; i < std::abs(shift) && ok; ++i)
                ok = shift < 0 ? bot::moveLeft(board, moved) : bot::moveRight(board, moved);
            if (!ok) continue;
            moved.row = bot::landingRow(board, moved);
            WellGrid after = board;
            bot::paint(after, moved, 1);
            const int cleared = bot::clearFullRows(after);
            const double score = badness(after, cleared, keepWellOpen);
            if (score < bestScore) {
                bestScore = score;
                best = {rotations, shift};
            }
        }
    }
    return best;
}

Keystroke playKey(uint8_t code) {
    return Keystroke::extendedKey(code);
}

// One game from the options screen; true when the goal was reached and the game ended.
bool play(const Goal& goal, uint32_t seed, std::vector<std::string>& lines) {
    testing::TempDir dir;
    Player player(dir.path(), seed);
    if (!player.waitFor(ScreenKind::Options, 5000000)) return false;
    Program& p = player.program();
    {
        int row = p.optionsScreen.selectedRow;
        const GameSettings& s = p.gameSettings;
        const int16_t current[kOptionCount] = {s.showNext,    s.boardShape,     s.startLevel,
                                               s.startHeight, s.blockSet,       s.effectsSpeed,
                                               s.amoeba,      s.appearingBlocks};
        for (int target = 1; target <= kOptionCount; ++target) {
            const int down = (target - row + kOptionCount) % kOptionCount;
            for (int i = 0; i < down; ++i) player.key(Keystroke::extendedKey(kScanDown));
            row = target;
            const int i = target - 1;
            const int count = kOptionValueCount[i];
            const int presses = i == 0 ? (current[0] != goal.options[0] ? 1 : 0)
                                       : (goal.options[i] - current[i] + count) % count;
            for (int k = 0; k < presses; ++k) player.key(Keystroke::plain(kKeySpace));
        }
        player.key(Keystroke::plain(kKeyEnter));
    }
    if (!player.waitFor(ScreenKind::Game, 3000000)) return false;
    Progress progress;
    const bool keepWellOpen = goal.name == "four-rows";
    std::map<int, std::set<int>> eatenByRow;
    int16_t amoebaCounter = 0, amoebaX = 0, amoebaY = 0;
    auto watchAmoeba = [&] {
        const AmoebaState& a = p.amoebaState;
        if (amoebaCounter > 0 && a.counter == 0) {
            eatenByRow[amoebaY].insert(amoebaX);
            progress.longestRowEaten =
                std::max(progress.longestRowEaten, static_cast<int>(eatenByRow[amoebaY].size()));
        }
        amoebaCounter = a.counter;
        amoebaX = a.cellX;
        amoebaY = a.cellY;
    };
    int seen = 0;
    const int64_t startUs = player.clockUs();
    while (player.screen() == ScreenKind::Game && player.clockUs() - startUs < goal.maxGameUs) {
        if (dealt(p) == seen) {
            player.wait(kStepUs);
            watchAmoeba();
            continue;
        }
        seen = dealt(p);
        const int16_t linesBefore = p.gameState.lines, levelBefore = p.gameState.level;
        const WellGrid board = boardWithoutPiece(p);
        const Move move =
            bestMove(board, bot::gridPieceOf(p.fallingPiece, p.cellGeometry), keepWellOpen);
        const KeyBindings& keys = p.keyBindings;
        for (int i = 0; i < move.rotations; ++i) player.key(playKey(keys.rotate));
        for (int i = 0; i < std::abs(move.shift); ++i)
            player.key(playKey(move.shift < 0 ? keys.moveLeft : keys.moveRight));
        if (goal.drop) player.key(playKey(keys.drop));
        // Until the next piece, or the end.
        while (player.screen() == ScreenKind::Game && dealt(p) == seen &&
               player.clockUs() - startUs < goal.maxGameUs) {
            player.wait(kStepUs);
            watchAmoeba();
        }
        progress.mostRowsAtOnce =
            std::max(progress.mostRowsAtOnce, p.gameState.lines - linesBefore);
        if (p.gameState.level > levelBefore) ++progress.levelUps;
        if (reached(goal, progress)) break;
    }
    if (!reached(goal, progress)) return false;
    // Let the stack top out: every piece dropped where it appears.
    while (player.screen() == ScreenKind::Game && player.clockUs() - startUs < 2 * goal.maxGameUs) {
        if (dealt(p) != seen) {
            seen = dealt(p);
            player.key(playKey(p.keyBindings.drop));
        }
        player.wait(kStepUs);
    }
    if (!player.waitFor(ScreenKind::GameOver, 5000000)) return false;
    player.wait(1000000);
    player.key(Keystroke::plain(kKeyEnter));
    for (int64_t waited = 0; waited < 5000000; waited += kStepUs) {
        if (player.screen() == ScreenKind::HighScores ||
            player.screen() == ScreenKind::HighScorePrompt)
            break;
        player.wait(kStepUs);
    }
    player.wait(500000);
    if (player.screen() == ScreenKind::HighScores) {
        for (char c : std::string("Golden ") + goal.name) player.key(Keystroke::plain(c));
        player.key(Keystroke::plain(kKeyEnter));
    }
    player.wait(1000000);
    player.key(Keystroke::plain(kKeyEnter));
    player.wait(2500000);
    std::fprintf(stderr, "seed %u: most rows at once %d, level-ups %d, cells eaten in a row %d\n",
                 seed, progress.mostRowsAtOnce, progress.levelUps, progress.longestRowEaten);
    lines = player.lines();
    return true;
}

}  // namespace
}  // namespace morvex

int main(int argc, char** argv) {
    using morvex::Goal;
    if (argc < 3) {
        std::fprintf(stderr, "usage: morvex-golden-player GOAL OUT.sim [FIRST_SEED]\n");
        return 2;
    }
    const std::string name = argv[1];
    // Regular board and pieces, no preview needed; the effect's speed and the amoeba per goal.
    const std::map<std::string, Goal> goals = {
        {"four-rows", {"four-rows", {1, 0, 0, 0, 0, 1, 0, 0}}},
        {"slow-rows", {"slow-rows", {1, 0, 0, 0, 0, 0, 0, 0}}},
        {"regular-rows", {"regular-rows", {0, 3, 2, 0, 0, 1, 0, 0}}},
        {"amoeba-row", {"amoeba-row", {1, 0, 0, 2, 0, 1, 3, 0}, false, 120000000}},
    };
    const auto goal = goals.find(name);
    if (goal == goals.end()) {
        std::fprintf(stderr, "morvex-golden-player: no goal %s\n", name.c_str());
        return 2;
    }
    uint32_t seed = argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1;
    for (int tries = 0; tries < 200; ++tries, ++seed) {
        std::vector<std::string> lines;
        if (!morvex::play(goal->second, seed, lines)) continue;
        std::ofstream out(argv[2]);
        for (const std::string& line : lines) out << line << "\n";
        return out ? 0 : 1;
    }
    std::fprintf(stderr, "morvex-golden-player: no seed of 200 reached %s\n", name.c_str());
    return 1;
}
