#include "soak.h"

#include <sstream>

#include "app/program.h"
#include "platform/headless/sim_runner.h"

namespace morvex::bot {

namespace {

// Keys that a player might bind: none of them is Esc, Ctrl-S or Ctrl-Q, which mean something of
// their own, and none is 0, which is never bound.
std::vector<Keystroke> bindableKeys() {
    std::vector<Keystroke> keys;
    for (char c = 'a'; c <= 'z'; ++c) keys.push_back(Keystroke::plain(static_cast<uint8_t>(c)));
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
        for (;;) {
            const Keystroke k = pool[any(rng)];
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

void add(std::vector<std::string>& to, const std::vector<std::string>& from) {
    for (const std::string& f : from)
        if (to.size() < 50) to.push_back(f);
}

}  // namespace

GameOptions coveringOptions(int game, std::mt19937& rng) {
    GameOptions options;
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

SoakFigures playGames(const SoakSettings& settings) {
    SoakFigures figures;
    std::mt19937 rng(settings.seed);
    std::uniform_real_distribution<double> unit(0, 1);
    KeyBindings bindings;
    HighScoreTable table;
    bool haveRecords = false;
    int game = 0;
    while (game < settings.games && figures.failures.empty()) {
        SimRunner sim({settings.directory, static_cast<uint32_t>(rng()), false});
        ++figures.runs;
        GameBot bot(sim, static_cast<uint32_t>(rng()));
        // What the last run saved is what this one starts with.
        if (haveRecords) {
            const KeyBindings& k = sim.program().keyBindings;
            if (k.moveLeft != bindings.moveLeft || k.moveRight != bindings.moveRight ||
                k.rotate != bindings.rotate || k.drop != bindings.drop ||
                k.speedDown != bindings.speedDown)
                figures.failures.push_back("run " + std::to_string(figures.runs) +
                                           " started with other key bindings than were saved");
            if (!sameTable(sim.program().highScoreTable, table))
                figures.failures.push_back("run " + std::to_string(figures.runs) +
                                           " started with another high-score table than was saved");
        }
        for (int inRun = 0;
             inRun < settings.gamesPerRun && game < settings.games && figures.failures.empty();
             ++inRun, ++game) {
            if (unit(rng) < settings.viewChance) {
                add(figures.failures, bot.viewHighScores());
                ++figures.views;
            }
            if (unit(rng) < settings.rebindChance) {
                add(figures.failures, bot.rebindKeys(newBindings(sim.program().keyBindings, rng)));
                ++figures.rebinds;
            }
            const GameOptions options =
                settings.options ? settings.options(game, rng) : coveringOptions(game, rng);
            const GamePlan plan = settings.plan ? settings.plan(game, rng) : defaultPlan(game, rng);
            const GameReport report = bot.playGame(options, plan);
            ++figures.games;
            figures.pieces += report.pieces;
            figures.lines += report.lines;
            figures.fourRowClears += report.mostRowsAtOnce >= 4;
            figures.levelUps += report.levelUps;
            figures.highScoreEntries += report.highScorePlace > 0;
            figures.abandoned += report.abandoned;
            figures.hazardWaits += report.hazardWaits;
            figures.soundToggles += report.soundToggles;
            figures.highestLevel = std::max(figures.highestLevel, report.level);
            figures.bestScore = std::max(figures.bestScore, report.score);
            figures.virtualUs += report.virtualUs;
            add(figures.failures, report.failures);
            if (settings.progress) settings.progress(report);
            if (report.lost) break;
        }
        figures.landingsChecked += bot.landingsChecked();
        if (!figures.failures.empty()) break;
        bindings = sim.program().keyBindings;
        table = sim.program().highScoreTable;
        haveRecords = true;
        add(figures.failures, bot.quit());
    }
    return figures;
}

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
