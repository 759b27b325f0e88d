// SPDX-License-Identifier: GPL-2.0-or-later
// Whole games played by the bot through the options screen, every landing checked; and faults
// played into a game, which the checks must find.
#include "game_bot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "hosts/headless/sim_runner.h"
#include "play_rules.h"
#include "soak.h"
#include "tests/temp_dir.h"

namespace morvex::bot {
namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// Five games that between them take every value of every option, most at a high starting level
// with quick effects, so that they end soon.
const GameOptions kSample[] = {
    {{1, 0, 9, 0, 0, 2, 0, 0}}, {{0, 1, 9, 1, 1, 0, 1, 1}}, {{1, 2, 0, 2, 2, 1, 2, 2}},
    {{0, 3, 9, 3, 3, 2, 3, 0}}, {{1, 4, 5, 4, 0, 2, 4, 1}},
};

TEST(BotGames, ASampleOfEveryOptionPlaysToTheEndWithEveryCheckHolding) {
    testing::TempDir dir;
    SoakSettings settings;
    settings.directory = dir.path();
    settings.games = static_cast<int>(std::size(kSample));
    settings.seed = 11;
    settings.rebindChance = 0;
    settings.viewChance = 0;
    settings.options = [](int game, std::mt19937&) { return kSample[game]; };
    settings.plan = [](int, std::mt19937&) {
        GamePlan plan;
        plan.plannedPieces = 25;
        plan.waitChance = 0.4;
        plan.soundToggleChance = 0.05;
        return plan;
    };
    std::vector<GameReport> reports;
    settings.progress = [&](const GameReport& r) { reports.push_back(r); };
    const SoakFigures figures = playGames(settings);
    EXPECT_EQ(joined(figures.failures), "");
    ASSERT_EQ(reports.size(), std::size(kSample));
    for (const GameReport& r : reports) {
        EXPECT_FALSE(r.lost) << describe(r.options);
        EXPECT_GE(r.pieces, 10) << describe(r.options);
    }
    // The checks of cleared rows, of the hazards and of a new entry in the table have had work.
    EXPECT_GT(figures.lines, 0);
    EXPECT_GT(figures.hazardWaits, 0);
    EXPECT_GT(figures.highScoreEntries, 0);
    EXPECT_EQ(figures.landingsChecked, figures.pieces);
}

// Each game in a run of its own: the bindings changed with F10 and the table changed by the game
// must be what the next run starts with; the table looked at with F1 stays as it is; Esc ends a
// game without the banner and without ranking it.
TEST(BotGames, RebindingLookingAndEscHoldAcrossRuns) {
    testing::TempDir dir;
    SoakSettings settings;
    settings.directory = dir.path();
    settings.games = 3;
    settings.seed = 5;
    settings.gamesPerRun = 1;
    settings.rebindChance = 1;
    settings.viewChance = 1;
    settings.options = [](int game, std::mt19937&) { return kSample[game]; };
    settings.plan = [](int game, std::mt19937&) {
        GamePlan plan;
        plan.plannedPieces = 8;
        plan.abandonChance = game == 1 ? 0.3 : 0;
        return plan;
    };
    const SoakFigures figures = playGames(settings);
    EXPECT_EQ(joined(figures.failures), "");
    EXPECT_EQ(figures.runs, 3);
    EXPECT_EQ(figures.rebinds, 3);
    EXPECT_EQ(figures.abandoned, 1);
}

// A fault played into the game at the start of its third piece, and what the checks must say.
struct Fault {
    const char* name;
    std::function<void(Program&)> play;
    const char* found;
};

const Fault kFaults[] = {
    {"a pixel left of the panels", [](Program& p) { p.screen.writePixel(5, 5, 14); },
     "outside the well"},
    {"a pixel on page 1",
     [](Program& p) {
         p.screen.setActivePage(1);
         p.screen.writePixel(5, 5, 14);
         p.screen.setActivePage(0);
     },
     "page 1"},
    {"points taken away", [](Program& p) { p.gameState.score -= 7; }, "score"},
    {"a line counted twice", [](Program& p) { p.gameState.lines += 1; }, "lines"},
    {"a level gained for nothing", [](Program& p) { p.gameState.level += 1; }, "level"},
    {"a piece counted twice", [](Program& p) { p.gameState.statistics[1] += 1; }, "statistics"},
    {"the preview lying", [](Program& p) { p.gameState.nextPiece = p.gameState.nextPiece % 7 + 1; },
     "preview said"},
    {"a settled block vanishing",
     [](Program& p) {
         p.screen.setFillColour(0);
         for (int x = 230; x < 410; x += 18)
             if (p.screen.readPixel(x, 336) != 0) {
                 p.screen.fillBar(x, 336, x + 17, 349);
                 break;
             }
     },
     "while the piece fell"},
    {"a tone left on", [](Program& p) { p.console.startTone(440); }, "tone"},
    {"the amoeba at work while off", [](Program& p) { p.amoebaState.counter = 50; }, "amoeba"},
    {"the piece off the grid", [](Program& p) { p.fallingPiece.originX += 1; }, "off the grid"},
};

// Six pieces placed with thought, without waits, sound toggles or speed-downs, over starting
// garbage that gives the settled blocks; no hazard changes the well meanwhile. onTurn, if set,
// plays into the game at the start of each turn.
GameReport playSteadyGame(const std::function<void(Program&, int turn)>& onTurn = {}) {
    testing::TempDir dir;
    SimRunner sim({dir.path(), 3, false});
    GameBot bot(sim, 3);
    bot.onTurn = onTurn;
    GamePlan plan;
    plan.plannedPieces = 6;
    plan.waitChance = 0;
    plan.soundToggleChance = 0;
    plan.speedDownChance = 0;
    return bot.playGame({{1, 0, 9, 2, 0, 2, 0, 0}}, plan);
}

struct HazardCase {
    uint8_t was, now;
    bool amoeba, appearing;
    bool explained;
};

// What the hazards that had ticks can do to a cell, and what nothing but a fault does.
TEST(BotChecks, TheHazardsExplainOnlyWhatTheyCanDo) {
    const HazardCase cases[] = {
        {3, 3, false, false, true},
        {0, 5, false, true, true},   // an appearing block
        {0, 5, true, false, false},  // the amoeba fills nothing
        {4, 0, true, false, true},   // eaten
        {4, 0, false, true, false},  // an appearing block empties nothing
        {0, 8, true, true, false},   // no appearing block has colour 8
        {0, 0, true, true, true},
        // Eaten and filled again by an appearing block in the same turn: colour 9 to 7, as in
        // the soak run with seed 338.
        {9, 7, true, true, true},
        {9, 7, false, true, false},
        {9, 7, true, false, false},
        {2, 1, true, true, true},
        {2, 9, true, true, false},
    };
    for (const HazardCase& c : cases)
        EXPECT_EQ(hazardsExplain(c.was, c.now, c.amoeba, c.appearing), c.explained)
            << int{c.was} << " to " << int{c.now} << ", amoeba " << c.amoeba << ", appearing "
            << c.appearing;
}

TEST(BotChecks, FindEveryFaultPlayedIntoAGame) {
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        const GameReport report = playSteadyGame([&](Program& p, int turn) {
            if (turn == 3) fault.play(p);
        });
        const std::string failures = joined(report.failures);
        EXPECT_NE(failures.find(fault.found), std::string::npos) << failures;
    }
}

// A settled block that turns into an appearing block's colour while the piece hangs: the amoeba
// ate it and an appearing block took its place, which is no fault where both are on, and is one
// where they are off.
TEST(BotChecks, ACellEatenAndFilledAgainInOneTurnIsNoFault) {
    const auto refill = [](Program& p, int turn) {
        if (turn != 3) return;
        for (int x = 230; x < 410; x += 18) {
            const uint8_t colour = p.screen.readPixel(x + 9, 343);
            if (colour == 0 || colour == 7) continue;
            p.screen.setFillColour(7);
            p.screen.fillBar(x, 336, x + 17, 349);
            return;
        }
    };
    struct Game {
        GameOptions options;
        const char* failure;  // a piece of the report, or empty for none
    };
    const Game games[] = {
        {{{1, 0, 9, 2, 0, 2, 4, 2}}, ""},
        {{{1, 0, 9, 2, 0, 2, 0, 0}}, "while the piece fell"},
    };
    for (const Game& game : games) {
        SCOPED_TRACE(describe(game.options));
        testing::TempDir dir;
        SimRunner sim({dir.path(), 338, false});
        GameBot bot(sim, 338);
        bot.onTurn = refill;
        GamePlan plan;
        plan.plannedPieces = 6;
        plan.waitChance = 1;
        plan.maxWaitMs = 200;
        plan.soundToggleChance = 0;
        plan.speedDownChance = 0;
        const GameReport report = bot.playGame(game.options, plan);
        const std::string failures = joined(report.failures);
        if (*game.failure)
            EXPECT_NE(failures.find(game.failure), std::string::npos) << failures;
        else
            EXPECT_EQ(failures.find("while the piece fell"), std::string::npos) << failures;
        EXPECT_GT(report.hazardWaits, 0);
    }
}

// The same game without a fault passes: the faults above are what the checks find.
TEST(BotChecks, TheSameGameWithoutAFaultPasses) {
    const GameReport report = playSteadyGame();
    EXPECT_EQ(joined(report.failures), "");
    EXPECT_FALSE(report.lost);
}

}  // namespace
}  // namespace morvex::bot
