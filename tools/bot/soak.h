// SPDX-License-Identifier: GPL-2.0-or-later
// Many games in a row on one game directory, as a player would play them over an evening: the
// program is quit with Ctrl-Q and started again every so many games, the key bindings are changed
// now and then, the table is looked at with F1, and every game is checked by the bot.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game_bot.h"

namespace morvex::bot {

struct SoakSettings {
    std::string directory;
    int games = 10;
    uint32_t seed = 1;
    int gamesPerRun = 25;
    // Options for game i (from 0); by default the first ten games take every value of every
    // option and the rest are drawn at random.
    std::function<GameOptions(int game, std::mt19937& rng)> options;
    std::function<GamePlan(int game, std::mt19937& rng)> plan;
    double rebindChance = 0.05;
    double viewChance = 0.05;
    std::function<void(const GameReport&)> progress;
};

struct SoakFigures {
    long games = 0;
    long pieces = 0;
    long lines = 0;
    long landingsChecked = 0;
    long fourRowClears = 0;
    long levelUps = 0;
    long highScoreEntries = 0;
    long abandoned = 0;
    long rebinds = 0;
    long views = 0;
    long runs = 0;
    long hazardWaits = 0;
    long soundToggles = 0;
    int highestLevel = 0;
    int32_t bestScore = 0;
    int64_t virtualUs = 0;
    std::vector<std::string> failures;
};

GameOptions coveringOptions(int game, std::mt19937& rng);
GamePlan defaultPlan(int game, std::mt19937& rng);
SoakFigures playGames(const SoakSettings& settings);
std::string summary(const SoakFigures& figures);

}  // namespace morvex::bot
