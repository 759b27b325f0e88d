// SPDX-License-Identifier: GPL-2.0-or-later
// A player for the headless program: it sets the options on the options screen, plays a whole
// game with the play keys, ends the banner, types a name for a new high score, and after every
// landing checks what the rules promise: nothing drawn outside the well and its panels, the score
// rising by exactly what the landing earned, the lines by the rows the pixels show cleared, the
// statistics counting every piece dealt, the piece inside the well, and the game coming to an end.
#pragma once
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "placement.h"
#include "play_rules.h"
#include "screen_kind.h"
#include "screens/high_score_file.h"

namespace morvex {

class SimRunner;
struct Program;

namespace bot {

// How the bot plays one game.
struct GamePlan {
    int plannedPieces = 40;  // placed with thought; after them every piece drops where it spawns
    double blunder = 0.05;
    double waitChance = 0.25;  // a piece hangs a while, so that the hazards get their ticks
    int maxWaitMs = 3000;
    double speedDownChance = 0.1;
    double soundToggleChance = 0.02;
    double abandonChance = 0.0;      // Esc at the start of a turn
    double extendedKeyChance = 0.5;  // a play key sent as 0 and its code rather than the code
};

struct GameReport {
    GameOptions options;
    int pieces = 0;
    int lines = 0;
    int32_t score = 0;
    int level = 0;
    int mostRowsAtOnce = 0;
    int levelUps = 0;
    int hazardWaits = 0;
    int soundToggles = 0;
    bool abandoned = false;
    int highScorePlace = 0;
    int64_t virtualUs = 0;
    bool lost = false;  // the bot could not follow the program any further
    std::vector<std::string> failures;
};

class GameBot {
  public:
    GameBot(SimRunner& sim, uint32_t seed);

    // From the options screen back to it: one whole game with its banner and high-score screen.
    GameReport playGame(const GameOptions& options, const GamePlan& plan);
    // From the options screen: F10 and the keys typed (refused ones included); checks what is
    // bound afterwards and the key file.
    std::vector<std::string> rebindKeys(const std::vector<Keystroke>& typed);
    // From the options screen: F1 shows the table, which nothing changes.
    std::vector<std::string> viewHighScores();
    // Ctrl-Q on the options screen: exit status 1, nothing printed.
    std::vector<std::string> quit();

    // Called at the start of every turn after the bot's own checks, so that a test can play a
    // fault into the game and see the next checks find it.
    std::function<void(Program&, int turn)> onTurn;

    ScreenKind screen() const;
    // Lets the program run in steps until the screen shows kind; false after maxMs.
    bool waitForScreen(ScreenKind kind, int maxMs, int stepMs = 10);
    // Program time in microseconds.
    int64_t nowUs() const;
    void stepMs(double ms);

    // Totals over every game so far.
    long landingsChecked() const { return landingsChecked_; }

  private:
    enum class TurnEnd { Continue, GameOver, Abandoned, Lost };
    struct Turn;  // what one turn goes by and what it has done so far
    // The high scores as a game found them, which only a ranked score may change.
    struct SavedHighScores {
        HighScoreTable table;
        std::string file;
    };

    void fail(GameReport& report, const std::string& message);
    void send(const std::vector<Keystroke>& keys, int64_t spacingUs);
    bool chance(double probability);
    int roll(int low, int high);
    Keystroke playKey(uint8_t code);
    int statisticsSum() const;
    WellGrid boardWithoutPiece() const;
    bool pieceDrawn() const;
    std::string pieceOutsideWell() const;
    void checkPieceInsideWell(GameReport& report);
    std::string readHighScoreFile() const;
    SavedHighScores savedHighScores() const;
    bool highScoresChanged(const SavedHighScores& saved) const;

    // The options screen and the start of a game.
    bool setOptions(const GameOptions& options, GameReport& report);
    bool waitForGameStart(GameReport& report);
    void checkGameStart(GameReport& report);
    void checkStartFigures(GameReport& report);
    void checkStartingGarbage(GameReport& report);
    TurnEnd playTurns(GameReport& report, const GamePlan& plan);
    void checkAbandoned(GameReport& report, const SavedHighScores& saved);

    // What a turn starts from.
    void checkTurnStart(GameReport& report, int turn);
    void checkStatistics(GameReport& report, int turn);
    void checkPieceDealt(GameReport& report);
    void checkSpawn(GameReport& report);
    void checkPreview(GameReport& report);
    void checkAmoebaAndTone(GameReport& report);
    void checkLandingFigures(GameReport& report);
    void checkWellAfterLanding(GameReport& report);
    void checkOutsidePlay(GameReport& report, const std::vector<Rect>& extra);

    // The steps of a turn; a step that answers bool is false when the bot lost track.
    TurnEnd playTurn(GameReport& report, const GamePlan& plan, int turn, bool finishing);
    bool loseTrack(Turn& turn, const std::string& what);
    bool stillInTurn() const;
    TurnEnd abandonGame(Turn& turn);
    bool toggleSound(Turn& turn);
    bool movePiece(Turn& turn);
    void checkMoved(Turn& turn, const Placement& placement);
    bool speedDown(Turn& turn);
    bool hangForHazards(Turn& turn);
    void checkLeftAlone(GameReport& report, const GridPiece& before);
    bool dropPiece(Turn& turn);
    void checkHazardChanges(Turn& turn, const WellGrid& under);
    bool followDrop(Turn& turn, int restRow, int wellRows);
    void expectLanding(GameReport& report, int restRow, int rowsDropped);
    void expectLevel(GameReport& report);
    void expectAmoeba(const std::vector<int>& clearedRows);
    TurnEnd awaitNextPiece(Turn& turn);

    // The banner and the high-score screen.
    bool finishGame(GameReport& report, const SavedHighScores& saved);
    void checkLastLanding(GameReport& report);
    void recordResult(GameReport& report);
    Keystroke bannerKey(int way);
    bool leaveBannerWithEsc(GameReport& report, const SavedHighScores& saved);
    bool waitForHighScores(GameReport& report);
    bool enterName(GameReport& report, const HighScoreTable& before, int place);
    std::vector<Keystroke> randomName();
    Keystroke randomNameKey();
    void checkUnranked(GameReport& report, const SavedHighScores& saved);
    bool leaveHighScores(GameReport& report);
    void checkHighScoreFile(GameReport& report);

    SimRunner& sim_;
    std::mt19937 rng_;
    GameOptions options_;
    double extendedKeyChance_ = 0.5;
    int gameNumber_ = 0;
    long landingsChecked_ = 0;

    // What the last landing must have led to, checked at the next turn or the game's end.
    struct Expectation {
        bool valid = false;
        WellGrid grid;
        int32_t score = 0;
        int16_t lines = 0;
        int16_t level = 0;
        int16_t fallDelay = 0;
        int16_t amoebaCounter = 0, amoebaX = 0, amoebaY = 0;
        int landingRow = -1;
        int rowsCleared = 0;
    } expected_;
    // What the turn started from, taken as the new piece appeared.
    struct TurnStart {
        int32_t score = 0;
        int16_t lines = 0;
        int16_t level = 0;
        int16_t fallDelay = 0;
        int piecesDealt = 0;  // the statistics added up: a new piece adds one
        WellGrid board;
    } turnStart_;
    std::array<int16_t, 16> statistics_{};
    int16_t nextPiece_ = 0;
    std::vector<uint8_t> page0_, page1_;  // the pages when the first piece of the game appeared
};

}  // namespace bot
}  // namespace morvex
