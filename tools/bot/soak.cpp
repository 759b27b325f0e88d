// SPDX-License-Identifier: GPL-2.0-or-later
#include "soak.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "app/program.h"
#include "hosts/headless/sim_runner.h"

namespace morvex::bot {

namespace {

// Keys that a player might bind: none of them is Esc, Ctrl-S or Ctrl-Q, which mean something of
// their own, and none is 0, which is never bound.
std::vector<Keystroke> bindableKeys() {
    std::vector<Keystroke> keys;
    for (char c = 'a'; c <= 'z'; ++c) keys.push_back(Keystroke::plain(static_cast<uint8_t>(c)));
    // The digit '0' is code 48, so it does not break the rule that 0 stays out.
    for (char c = '0'; c <= '9'; ++c) keys.push_back(Keystroke::plain(static_cast<uint8_t>(c)));
    for (uint8_t c : {uint8_t(' '), uint8_t(13), uint8_t('K'), uint8_t('Z'), uint8_t(';')})
        keys.push_back(Keystroke::plain(c));
    for (uint8_t scan : {kScanUp, kScanDown, kScanLeft, kScanRight, kScanHome, kScanEnd, kScanIns,
                         kScanDel, kScanPgUp, kScanPgDn, kScanF1, kScanF10})
        keys.push_back(Keystroke::extendedKey(scan));
    return keys;
}

// Five new keys, now and then with a key of another action first, which the screen refuses.
std::vector<Keystroke> newBindings(const KeyBindings& now, std::mt19937& rng) {
    const std::vector<Keystroke> pool = bindableKeys();
    std::uniform_int_distribution<size_t> any(0, pool.size() - 1);
    std::vector<Keystroke> typed;
    std::vector<uint8_t> chosen;
    const uint8_t bound[5] = {now.moveLeft, now.moveRight, now.rotate, now.drop, now.speedDown};
    for (int prompt = 0; prompt < 5; ++prompt) {
        if (rng() % 4 == 0) typed.push_back(Keystroke::plain(bound[(prompt + 1) % 5]));
        // Draws again until a key is free. The earlier choices and the old codes of later actions
        // rule out at most four codes at a prompt, far fewer than the pool holds. The old keys of
        // this action and of earlier ones may come up again.
        for (;;) {
            const Keystroke k = pool[any(rng)];
            // Only one byte of a key is compared, be it a scan code or a character. On a PC the
            // left arrow's scan code is 75, and so is the character 'K', so these two clash and
            // are not both chosen.
            const uint8_t code = k.extended ? k.scanCode : k.code;
            bool clash = false;
            for (uint8_t c : chosen) clash |= c == code;
            // Codes of later actions are still bound to them at this prompt.
            for (int later = prompt + 1; later < 5; ++later) clash |= bound[later] == code;
            if (clash) continue;
            chosen.push_back(code);
            typed.push_back(k);
            break;
        }
    }
    return typed;
}

// Appends until the list holds 50 entries and drops the rest silently, so one bad run cannot make
// it grow without limit.
void add(std::vector<std::string>& to, const std::vector<std::string>& from) {
    for (const std::string& f : from)
        if (to.size() < 50) to.push_back(f);
}

// The soak's runs of the program, one after the other on the same directory.
class Soak {
  public:
    explicit Soak(const SoakSettings& settings) : settings_(settings), rng_(settings.seed) {}
    SoakFigures run();

  private:
    // What a run leaves saved for the next.
    struct Records {
        KeyBindings bindings;
        HighScoreTable table;
    };
    void checkRecordsKept(const Program& program);
    void playRun(SimRunner& sim, GameBot& bot);
    GameReport playOneGame(SimRunner& sim, GameBot& bot);
    void count(const GameReport& report);

    // Kept by reference, so the settings must outlive the Soak.
    const SoakSettings& settings_;
    // The one source of program seeds, bot seeds, chances, options and plans. Adding, removing or
    // reordering a draw changes everything drawn after it for the same seed.
    std::mt19937 rng_;
    SoakFigures figures_;
    int game_ = 0;  // games begun over all the runs
    // Empty during the first run, which therefore has nothing to be compared with.
    std::optional<Records> saved_;
};

SoakFigures Soak::run() {
    while (game_ < settings_.games && figures_.failures.empty()) {
        SimRunner sim({settings_.directory, static_cast<uint32_t>(rng_()), false});
        ++figures_.runs;
        GameBot bot(sim, static_cast<uint32_t>(rng_()));
        // A mismatch makes playRun's loop condition false from the start, so no game is played and
        // the test for failures below leaves the loop.
        if (saved_) checkRecordsKept(sim.program());
        playRun(sim, bot);
        figures_.landingsChecked += bot.landingsChecked();
        if (!figures_.failures.empty()) break;
        // Copied before quit, while the program still runs with what its last game left. A failure
        // that quit reports ends the loop at its condition.
        saved_ = Records{sim.program().keyBindings, sim.program().highScoreTable};
        add(figures_.failures, bot.quit());
    }
    return figures_;
}

// What the last run saved is what this one starts with.
void Soak::checkRecordsKept(const Program& program) {
    const KeyBindings& k = program.keyBindings;
    const KeyBindings& b = saved_->bindings;
    if (k.moveLeft != b.moveLeft || k.moveRight != b.moveRight || k.rotate != b.rotate ||
        k.drop != b.drop || k.speedDown != b.speedDown)
        figures_.failures.push_back("run " + std::to_string(figures_.runs) +
                                    " started with other key bindings than were saved");
    if (program.highScoreTable != saved_->table)
        figures_.failures.push_back("run " + std::to_string(figures_.runs) +
                                    " started with another high-score table than was saved");
}

// Up to gamesPerRun games; a game the bot lost track of ends the run.
void Soak::playRun(SimRunner& sim, GameBot& bot) {
    // inRun starts again at 0 while game_ carries on: 60 games at 25 per run are played as 25, 25
    // and 10, as long as no game is lost or fails.
    for (int inRun = 0;
         inRun < settings_.gamesPerRun && game_ < settings_.games && figures_.failures.empty();
         ++inRun, ++game_) {
        const GameReport report = playOneGame(sim, bot);
        count(report);
        if (settings_.progress) settings_.progress(report);
        if (report.lost) break;
    }
}

// Now and then a look at the table and new key bindings first, then the game.
GameReport Soak::playOneGame(SimRunner& sim, GameBot& bot) {
    // Draws lie from 0 up to but not including 1, so with the < tests a chance of 0 does not come
    // up and a chance of 1 comes up each time.
    std::uniform_real_distribution<double> unit(0, 1);
    if (unit(rng_) < settings_.viewChance) {
        // Failures from here or from the rebinding do not stop the game that follows; playRun sees
        // them before it begins another.
        add(figures_.failures, bot.viewHighScores());
        ++figures_.views;
    }
    if (unit(rng_) < settings_.rebindChance) {
        // The bindings are read from the running program each time, because an earlier rebinding
        // may have changed them.
        add(figures_.failures, bot.rebindKeys(newBindings(sim.program().keyBindings, rng_)));
        ++figures_.rebinds;
    }
    const GameOptions options =
        settings_.options ? settings_.options(game_, rng_) : coveringOptions(game_, rng_);
    const GamePlan plan = settings_.plan ? settings_.plan(game_, rng_) : defaultPlan(game_, rng_);
    return bot.playGame(options, plan);
}

void Soak::count(const GameReport& report) {
    SoakFigures& f = figures_;
    ++f.games;
    f.pieces += report.pieces;
    f.lines += report.lines;
    // The comparison adds 0 or 1, so this counts games: two four-row clears in one game still add
    // 1.
    f.fourRowClears += report.mostRowsAtOnce >= 4;
    f.levelUps += report.levelUps;
    f.highScoreEntries += report.highScorePlace > 0;
    f.abandoned += report.abandoned;
    f.hazardWaits += report.hazardWaits;
    f.soundToggles += report.soundToggles;
    f.highestLevel = std::max(f.highestLevel, report.level);
    f.bestScore = std::max(f.bestScore, report.score);
    f.virtualUs += report.virtualUs;
    add(f.failures, report.failures);
}

}  // namespace

GameOptions coveringOptions(int game, std::mt19937& rng) {
    GameOptions options;
    // For the first ten games the value steps with the game number and is shifted by the option's
    // index, so neighbouring options do not move in step. Option 3 with four values would take 3
    // in game 0, 0 in game 1 and 1 in game 2. This covers all values of an option only if it has
    // ten or fewer.
    for (int i = 0; i < 8; ++i) {
        const int count = kOptionValueCount[i];
        const int value =
            game < 10 ? (game + i) % count : std::uniform_int_distribution<int>(0, count - 1)(rng);
        options.value[i] = static_cast<int16_t>(value);
    }
    return options;
}

GamePlan defaultPlan(int, std::mt19937& rng) {
    GamePlan plan;
    plan.plannedPieces = std::uniform_int_distribution<int>(10, 80)(rng);
    plan.abandonChance = 0.002;
    return plan;
}

// The temporary Soak lives until run() has returned, within the lifetime of settings, and each
// call starts with fresh figures and a newly seeded generator.
SoakFigures playGames(const SoakSettings& settings) {
    return Soak(settings).run();
}

// The time is cut to whole seconds, so 1999999 microseconds print as 1. The number of failures is
// that of the list, which add() stops filling at 50.
std::string summary(const SoakFigures& f) {
    std::ostringstream out;
    out << f.games << " games in " << f.runs << " runs, " << f.pieces << " pieces, "
        << f.landingsChecked << " landings checked, " << f.lines << " lines, " << f.fourRowClears
        << " games with four rows at once, " << f.levelUps << " level-ups (highest level "
        << f.highestLevel << "), best score " << f.bestScore << ", " << f.highScoreEntries
        << " high-score entries, " << f.abandoned << " games left with Esc, " << f.rebinds
        << " rebindings, " << f.views << " looks at the table, " << f.hazardWaits
        << " pieces left hanging for the hazards, " << f.soundToggles << " sound switches, "
        << f.virtualUs / 1000000 << " s of game time, " << f.failures.size() << " failures";
    return out.str();
}

}  // namespace morvex::bot
