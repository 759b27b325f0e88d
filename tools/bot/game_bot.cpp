// SPDX-License-Identifier: GPL-2.0-or-later
// The bot follows the program step by step on the virtual clock and acts only at moments it can
// reason about: right after a piece appears (its fall wait has just begun, no hazard has had a
// tick yet), every 20 ms while it leaves a piece to hang for the hazards, and during the hard
// drop, whose 6 ms pauses show the piece drawn at each row and, in the last one, at rest where it
// lands, with nothing left to change the well before the rows are cleared.
#include "game_bot.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>

#include "app/program.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/sim_runner.h"
#include "screens/high_score_file.h"
#include "screens/key_file.h"
#include "tests/read_file.h"

namespace morvex::bot {

namespace {

constexpr int kMaxFailures = 20;
// Options screen frames are 13 ms and read one code each, an extended key's two in two frames.
constexpr int64_t kOptionKeySpacingUs = 30000;
constexpr int64_t kPlayKeySpacingUs = 100;
constexpr double kDropPauseMs = 6;
constexpr double kHangStepMs = 20;
// The banner's box, whose rows the end of the game does not compare.
constexpr Rect kBanner = {215, 155, 430, 190};

// What a save left behind in the game's directory, each name after a space.
std::string strayFiles(const std::string& dir) {
    std::string stray;
    for (const std::string& n : strayFilesIn(dir)) stray += " " + n;
    return stray;
}

std::string cellText(int column, int row) {
    return "cell " + std::to_string(column) + "," + std::to_string(row);
}

// Which cells the piece covers, as a mask over the grid.
std::vector<bool> pieceMask(const WellGrid& grid, const GridPiece& piece) {
    std::vector<bool> mask(grid.colour.size(), false);
    piece.forEachCell([&](int c, int r) {
        if (grid.inside(c, r)) mask[static_cast<size_t>(r) * grid.columns + c] = true;
    });
    return mask;
}

// The first cell, row by row from the top, where now differs from want, passing over the cells
// that skip names; none when they agree.
template <typename Skip>
std::optional<std::pair<int, int>> firstDifference(const WellGrid& now, const WellGrid& want,
                                                   Skip skip) {
    for (int r = 0; r < now.rows; ++r)
        for (int c = 0; c < now.columns; ++c)
            if (!skip(c, r) && now.at(c, r) != want.at(c, r)) return std::make_pair(c, r);
    return std::nullopt;
}

bool inBlockSet(int blockSet, int piece) {
    const int first = firstPieceOf(blockSet);
    return piece >= first && piece < first + pieceCountOf(blockSet);
}

// The eight option values in the order of the options screen's rows.
std::array<int16_t, 8> optionValuesOf(const GameSettings& s) {
    return {s.showNext, s.boardShape,   s.startLevel, s.startHeight,
            s.blockSet, s.effectsSpeed, s.amoeba,     s.appearingBlocks};
}

// The keys that go from row to each of the eight rows in turn by the shorter way round, set
// each from its current value to the one wanted, and start the game.
std::vector<Keystroke> optionKeys(int row, const std::array<int16_t, 8>& current,
                                  const GameOptions& options) {
    std::vector<Keystroke> keys;
    for (int target = 1; target <= 8; ++target) {
        const int down = (target - row + 8) % 8;
        if (down <= 4) {
            for (int i = 0; i < down; ++i) keys.push_back(Keystroke::extendedKey(kScanDown));
        } else {
            for (int i = 0; i < 8 - down; ++i) keys.push_back(Keystroke::extendedKey(kScanUp));
        }
        row = target;
        const int i = target - 1;
        const int count = kOptionValueCount[i];
        // "Yes" is 1 and comes first, so on the first row one space always swaps the two.
        const int presses = i == 0 ? (current[0] != options.value[0] ? 1 : 0)
                                   : (options.value[i] - current[i] + count) % count;
        for (int k = 0; k < presses; ++k) keys.push_back(Keystroke::plain(kKeySpace));
    }
    keys.push_back(Keystroke::plain(kKeyEnter));
    return keys;
}

std::array<uint8_t, 5> boundCodes(const KeyBindings& k) {
    return {k.moveLeft, k.moveRight, k.rotate, k.drop, k.speedDown};
}

// The keys of typed that the five prompts of the key-bindings screen read, in order, and what
// they bind: each prompt refuses the codes bound to the four other actions.
struct PromptAnswers {
    std::vector<Keystroke> sent;
    std::array<uint8_t, 5> bound;
    int prompts = 0;  // how many prompts were answered
};

PromptAnswers answerPrompts(const std::vector<Keystroke>& typed, std::array<uint8_t, 5> bound) {
    PromptAnswers answers{{}, bound, 0};
    for (const Keystroke& k : typed) {
        if (answers.prompts == 5) break;
        answers.sent.push_back(k);
        const uint8_t code = k.extended ? k.scanCode : k.code;
        bool taken = false;
        for (int other = 0; other < 5; ++other)
            taken |= other != answers.prompts && answers.bound[other] == code;
        if (!taken) answers.bound[answers.prompts++] = code;
    }
    return answers;
}

}  // namespace

// What one turn goes by, and what it has done so far that the later steps must know.
struct GameBot::Turn {
    GameReport& report;
    const GamePlan& plan;
    int number;
    bool finishing;
    KeyBindings keys;
    bool hung = false;  // the piece was left to hang for the hazards
    int speedDowns = 0;
};

GameBot::GameBot(SimRunner& sim, uint32_t seed) : sim_(sim), rng_(seed) {}

int64_t GameBot::nowUs() const {
    return sim_.host().nowUs();
}

void GameBot::stepMs(double ms) {
    if (sim_.exited()) return;
    sim_.host().runUntil(sim_.host().nowUs() + static_cast<int64_t>(ms * 1000));
}

ScreenKind GameBot::screen() const {
    return screenShown(sim_.program().screen);
}

bool GameBot::waitForScreen(ScreenKind kind, int maxMs, int stepMs_) {
    const int64_t until = nowUs() + static_cast<int64_t>(maxMs) * 1000;
    for (;;) {
        if (screen() == kind) return true;
        if (sim_.exited() || nowUs() >= until) return false;
        stepMs(stepMs_);
    }
}

void GameBot::fail(GameReport& report, const std::string& message) {
    if (report.failures.size() < kMaxFailures)
        report.failures.push_back("game " + std::to_string(gameNumber_) + " (" +
                                  describe(options_) + "): " + message);
}

void GameBot::send(const std::vector<Keystroke>& keys, int64_t spacingUs) {
    const int64_t start = nowUs();
    for (size_t i = 0; i < keys.size(); ++i)
        sim_.host().scheduleKey(start + static_cast<int64_t>(i) * spacingUs, keys[i]);
}

bool GameBot::chance(double probability) {
    return std::uniform_real_distribution<double>(0, 1)(rng_) < probability;
}

int GameBot::roll(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng_);
}

Keystroke GameBot::playKey(uint8_t code) {
    // The turn loop reads the code after a 0, so both ways of typing a code are the same key.
    if (code == 0 || chance(extendedKeyChance_)) return Keystroke::extendedKey(code);
    return Keystroke::plain(code);
}

int GameBot::statisticsSum() const {
    int sum = 0;
    for (int slot = 1; slot <= 15; ++slot) sum += sim_.program().gameState.statistics[slot];
    return sum;
}

WellGrid GameBot::boardWithoutPiece() const {
    const Program& p = sim_.program();
    WellGrid grid = readWell(p.screen, 0, p.cellGeometry);
    paint(grid, gridPieceOf(p.fallingPiece, p.cellGeometry), 0);
    return grid;
}

bool GameBot::pieceDrawn() const {
    const Program& p = sim_.program();
    const int fill = fillColourOf(p.fallingPiece.number);
    if (p.fallingPiece.fillColour != fill) return false;
    const WellGrid grid = readWell(p.screen, 0, p.cellGeometry);
    bool drawn = true;
    gridPieceOf(p.fallingPiece, p.cellGeometry).forEachCell([&](int c, int r) {
        if (!grid.inside(c, r) || grid.at(c, r) != fill) drawn = false;
    });
    return drawn;
}

std::string GameBot::pieceOutsideWell() const {
    const Program& p = sim_.program();
    const FallingPiece& f = p.fallingPiece;
    const CellGeometry& g = p.cellGeometry;
    if ((f.originX - kWellLeft) % g.cellWidth != 0 || f.originY % g.cellHeight != 0 ||
        f.originX < kWellLeft || f.originY < 0)
        return "the piece's corner " + std::to_string(f.originX) + "," + std::to_string(f.originY) +
               " is off the grid";
    std::string outside;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            if (!f.matrix[x][y]) continue;
            const int px = f.originX + x * g.cellWidth, py = f.originY + y * g.cellHeight;
            if (px + g.cellWidth - 1 > kWellRight || py + g.cellHeight - 1 > kWellBottom)
                outside = "a cell of the piece at " + std::to_string(px) + "," +
                          std::to_string(py) + " lies outside the well";
        }
    return outside;
}

void GameBot::checkPieceInsideWell(GameReport& report) {
    const std::string outside = pieceOutsideWell();
    if (!outside.empty()) fail(report, outside);
}

std::string GameBot::readHighScoreFile() const {
    return testing::readFile(sim_.program().console.directory() + "/" + kHighScoreFileName);
}

GameBot::SavedHighScores GameBot::savedHighScores() const {
    return {sim_.program().highScoreTable, readHighScoreFile()};
}

bool GameBot::highScoresChanged(const SavedHighScores& saved) const {
    return sim_.program().highScoreTable != saved.table || readHighScoreFile() != saved.file;
}

// ---- The options screen and the start of a game

bool GameBot::setOptions(const GameOptions& options, GameReport& report) {
    Program& p = sim_.program();
    if (!waitForScreen(ScreenKind::Options, 3000)) {
        fail(report,
             std::string("the options screen did not come; the screen shows ") + nameOf(screen()));
        return false;
    }
    const std::vector<Keystroke> keys =
        optionKeys(p.optionsScreen.selectedRow, optionValuesOf(p.gameSettings), options);
    send(keys, kOptionKeySpacingUs);
    stepMs(static_cast<double>(keys.size() - 1) * kOptionKeySpacingUs / 1000.0);
    if (!waitForGameStart(report)) return false;
    const std::array<int16_t, 8> chosen = optionValuesOf(p.gameSettings);
    if (chosen != options.value) {
        GameOptions got;
        got.value = chosen;
        fail(report, "the options screen set " + describe(got));
        return false;
    }
    return true;
}

// After Enter: the game screen with its first piece dealt.
bool GameBot::waitForGameStart(GameReport& report) {
    const int64_t until = nowUs() + 2000000;
    while (statisticsSum() < 1 || screen() != ScreenKind::Game) {
        if (sim_.exited() || nowUs() > until) {
            fail(report,
                 std::string("no game started after Enter; the screen shows ") + nameOf(screen()));
            return false;
        }
        stepMs(2);
    }
    return true;
}

void GameBot::checkGameStart(GameReport& report) {
    const ScreenServices& screen = sim_.program().screen;
    checkStartFigures(report);
    checkStartingGarbage(report);
    page0_.assign(screen.page(0),
                  screen.page(0) + ScreenServices::kWidth * ScreenServices::kHeight);
    page1_.assign(screen.page(1),
                  screen.page(1) + ScreenServices::kWidth * ScreenServices::kHeight);
    statistics_.fill(0);
    nextPiece_ = 0;
    expected_.valid = false;
}

// The figures of a new game and the panels and cells its options give.
void GameBot::checkStartFigures(GameReport& report) {
    const Program& p = sim_.program();
    const GameState& g = p.gameState;
    const int level = options_.startLevel();
    if (g.score != 0 || g.lines != 0 || g.level != level || g.fallDelay != 10000 - 850 * level)
        fail(report, "the game started with score " + std::to_string(g.score) + ", lines " +
                         std::to_string(g.lines) + ", level " + std::to_string(g.level) +
                         ", fall delay " + std::to_string(g.fallDelay));
    const BoardShape shape = boardShapeOf(options_.boardShape());
    if (p.cellGeometry.cellWidth != shape.cellWidth ||
        p.cellGeometry.cellHeight != shape.cellHeight)
        fail(report, "cells of " + std::to_string(p.cellGeometry.cellWidth) + "x" +
                         std::to_string(p.cellGeometry.cellHeight));
    if (p.statisticsTop != statisticsTopOf(options_.blockSet()))
        fail(report, "statistics panel at " + std::to_string(p.statisticsTop));
    if (p.amoebaState.counter != 0) fail(report, "the amoeba is busy as the game starts");
}

// The well holds nothing but the starting garbage, in its rows and colours.
void GameBot::checkStartingGarbage(GameReport& report) {
    const WellGrid board = boardWithoutPiece();
    const int garbageRows = garbageRowsOf(options_.startHeight(), board.rows);
    for (int r = 0; r < board.rows; ++r)
        for (int c = 0; c < board.columns; ++c) {
            const uint8_t colour = board.at(c, r);
            if (colour == 0) continue;
            if (r < board.rows - garbageRows)
                fail(report, cellText(c, r) + " is filled above the starting garbage");
            else if (colour > 7)
                fail(report,
                     cellText(c, r) + " of the garbage has colour " + std::to_string(colour));
        }
}

// The turns of a game until it ends; one left with Esc counts its turns as its pieces.
GameBot::TurnEnd GameBot::playTurns(GameReport& report, const GamePlan& plan) {
    const int rows = kWellHeight / sim_.program().cellGeometry.cellHeight;
    const int lastTurn = plan.plannedPieces + 3 * rows + 30;
    for (int turn = 1;; ++turn) {
        checkTurnStart(report, turn);
        if (onTurn) onTurn(sim_.program(), turn);
        if (turn > lastTurn) {
            fail(report, "the game goes on after " + std::to_string(turn) +
                             " pieces, though the stack has been let grow since piece " +
                             std::to_string(plan.plannedPieces));
            report.lost = true;
            return TurnEnd::Lost;
        }
        const TurnEnd end = playTurn(report, plan, turn, turn > plan.plannedPieces);
        if (end == TurnEnd::Abandoned) report.pieces = turn;
        if (end != TurnEnd::Continue) return end;
    }
}

void GameBot::checkAbandoned(GameReport& report, const SavedHighScores& saved) {
    const GameState& g = sim_.program().gameState;
    report.score = g.score;
    report.lines = g.lines;
    report.level = g.level;
    if (highScoresChanged(saved)) fail(report, "a game abandoned with Esc changed the high scores");
}

// ---- What a turn starts from

void GameBot::checkTurnStart(GameReport& report, int turn) {
    checkStatistics(report, turn);
    checkPieceDealt(report);
    checkSpawn(report);
    checkPreview(report);
    checkAmoebaAndTone(report);
    if (expected_.valid) {
        checkLandingFigures(report);
        checkWellAfterLanding(report);
        expected_.valid = false;
    }
    if (turn > 1) checkOutsidePlay(report, {});
    const GameState& g = sim_.program().gameState;
    turnStart_ = {g.score, g.lines, g.level, g.fallDelay, statisticsSum(), boardWithoutPiece()};
}

// The statistics: one more in the slot of the piece that has just appeared, and nowhere else.
void GameBot::checkStatistics(GameReport& report, int turn) {
    const GameState& g = sim_.program().gameState;
    const int set = options_.blockSet();
    const int piece = sim_.program().fallingPiece.number;
    std::array<int16_t, 16> want = statistics_;
    if (inBlockSet(set, piece)) want[statisticsSlotOf(set, piece)] += 1;
    if (g.statistics != want || statisticsSum() != turn) {
        std::ostringstream out;
        out << "after " << turn << " pieces (the last a " << piece << ") the statistics read";
        for (int slot = 1; slot <= 15; ++slot) out << " " << g.statistics[slot];
        fail(report, out.str());
    }
    statistics_ = g.statistics;
}

// The piece and the next one come from the block set, and the piece is the one announced.
void GameBot::checkPieceDealt(GameReport& report) {
    const GameState& g = sim_.program().gameState;
    const int set = options_.blockSet();
    const int piece = sim_.program().fallingPiece.number;
    if (!inBlockSet(set, piece) || !inBlockSet(set, g.nextPiece))
        fail(report, "piece " + std::to_string(piece) + " and next " + std::to_string(g.nextPiece) +
                         " from block set " + std::to_string(set));
    if (nextPiece_ != 0 && piece != nextPiece_)
        fail(report, "piece " + std::to_string(piece) + " came where the preview said " +
                         std::to_string(nextPiece_));
    nextPiece_ = g.nextPiece;
}

// A new piece stands at the top, just left of the middle, drawn in its colour.
void GameBot::checkSpawn(GameReport& report) {
    const Program& p = sim_.program();
    checkPieceInsideWell(report);
    const GridPiece gp = gridPieceOf(p.fallingPiece, p.cellGeometry);
    const int columns = kWellWidth / p.cellGeometry.cellWidth;
    if (gp.column != spawnColumnOf(columns) || gp.row != 0)
        fail(report, "piece " + std::to_string(p.fallingPiece.number) + " appeared at " +
                         cellText(gp.column, gp.row));
    if (!pieceDrawn()) fail(report, "the new piece is not drawn in its colour");
}

// The next piece's box shows its cells in its colour and nothing else, when it is shown.
void GameBot::checkPreview(GameReport& report) {
    const Program& p = sim_.program();
    const GameState& g = p.gameState;
    if (options_.showNext() != 1 || g.nextPiece < 1 || g.nextPiece > 15) return;
    const PieceShape& shape = p.pieceCatalogue[g.nextPiece];
    for (int x = 0; x < shape.boxSize; ++x)
        for (int y = 0; y < shape.boxSize; ++y) {
            bool cell = false;
            for (int i = 0; i < shape.cellCount; ++i)
                cell |= shape.cells[i].x == x && shape.cells[i].y == y;
            const int colour = p.screen.pixelOf(0, 74 + 18 * x, 200 + 14 * y);
            if (colour != (cell ? fillColourOf(g.nextPiece) : 0))
                fail(report, "the preview of piece " + std::to_string(g.nextPiece) +
                                 " shows colour " + std::to_string(colour) + " at box place " +
                                 std::to_string(x) + "," + std::to_string(y));
        }
}

// An amoeba that is off stays still, and no tone goes on from the last landing.
void GameBot::checkAmoebaAndTone(GameReport& report) {
    if (options_.amoeba() == 0 && sim_.program().amoebaState.counter != 0)
        fail(report, "the amoeba is at work with the amoeba off");
    const ToneHistory& tones = sim_.host().tones();
    if (!tones.empty() && tones.back().hz != 0)
        fail(report, "a tone of " + std::to_string(tones.back().hz) + " Hz goes on into the turn");
}

// The score, lines, level and amoeba that the last landing and its cleared rows lead to.
void GameBot::checkLandingFigures(GameReport& report) {
    const Program& p = sim_.program();
    const GameState& g = p.gameState;
    const Expectation& e = expected_;
    if (g.score != e.score)
        fail(report, "score " + std::to_string(g.score) + " after the landing, not " +
                         std::to_string(e.score));
    if (g.lines != e.lines)
        fail(report, "lines " + std::to_string(g.lines) + " where the pixels show " +
                         std::to_string(e.rowsCleared) + " rows cleared, " +
                         std::to_string(e.lines) + " in all");
    if (g.level != e.level || g.fallDelay != e.fallDelay)
        fail(report, "level " + std::to_string(g.level) + " and fall delay " +
                         std::to_string(g.fallDelay) + " where " + std::to_string(e.level) +
                         " and " + std::to_string(e.fallDelay) + " were due");
    const AmoebaState& a = p.amoebaState;
    if (a.counter != e.amoebaCounter ||
        (a.counter > 0 && (a.cellX != e.amoebaX || a.cellY != e.amoebaY)))
        fail(report, "the amoeba is at " + std::to_string(a.cellX) + "," + std::to_string(a.cellY) +
                         " counter " + std::to_string(a.counter) +
                         " where the cleared rows leave it at " + std::to_string(e.amoebaX) + "," +
                         std::to_string(e.amoebaY) + " counter " + std::to_string(e.amoebaCounter));
}

// The well as the last landing and its cleared rows leave it, but for the new piece.
void GameBot::checkWellAfterLanding(GameReport& report) {
    const Program& p = sim_.program();
    const Expectation& e = expected_;
    const WellGrid now = readWell(p.screen, 0, p.cellGeometry);
    const std::vector<bool> mask = pieceMask(now, gridPieceOf(p.fallingPiece, p.cellGeometry));
    const auto differs = firstDifference(
        now, e.grid, [&](int c, int r) { return mask[static_cast<size_t>(r) * now.columns + c]; });
    if (!differs) return;
    const auto [c, r] = *differs;
    fail(report, cellText(c, r) + " shows colour " + std::to_string(now.at(c, r)) +
                     " where the landing and its " + std::to_string(e.rowsCleared) +
                     " cleared rows leave " + std::to_string(e.grid.at(c, r)));
}

void GameBot::checkOutsidePlay(GameReport& report, const std::vector<Rect>& extra) {
    const ScreenServices& screen = sim_.program().screen;
    std::vector<Rect> areas = playAreas(options_);
    areas.insert(areas.end(), extra.begin(), extra.end());
    const std::string change = changeOutside(page0_.data(), screen.page(0), areas);
    if (!change.empty()) fail(report, "play drew outside the well and its panels: " + change);
    if (std::memcmp(page1_.data(), screen.page(1), page1_.size()) != 0)
        fail(report, "play drew on page 1: " + changeOutside(page1_.data(), screen.page(1), {}));
}

// ---- The steps of a turn

// One turn, from the moment the piece has appeared to the moment the next one appears or the
// game is over. The moves and the drop come every turn, the other steps now and then, and never
// while the stack is let grow.
GameBot::TurnEnd GameBot::playTurn(GameReport& report, const GamePlan& plan, int turn,
                                   bool finishing) {
    Turn t{report, plan, turn, finishing, sim_.program().keyBindings};
    if (!finishing && chance(plan.abandonChance)) return abandonGame(t);
    if (!finishing && chance(plan.soundToggleChance) && !toggleSound(t)) return TurnEnd::Lost;
    if (!movePiece(t)) return TurnEnd::Lost;
    if (!finishing && chance(plan.speedDownChance) && !speedDown(t)) return TurnEnd::Lost;
    if (!finishing && chance(plan.waitChance) && !hangForHazards(t)) return TurnEnd::Lost;
    if (!dropPiece(t)) return TurnEnd::Lost;
    return awaitNextPiece(t);
}

// Says where the bot lost the program, which ends the game for it; always false.
bool GameBot::loseTrack(Turn& t, const std::string& what) {
    fail(t.report, "turn " + std::to_string(t.number) + ": " + what + "; the screen shows " +
                       nameOf(screen()) + ", the statistics add up to " +
                       std::to_string(statisticsSum()) + " (" +
                       std::to_string(turnStart_.piecesDealt) + " as the piece appeared)" +
                       (sim_.exited() ? ", the program has ended" : ""));
    t.report.lost = true;
    return false;
}

bool GameBot::stillInTurn() const {
    return !sim_.exited() && statisticsSum() == turnStart_.piecesDealt &&
           screen() == ScreenKind::Game;
}

// Esc lands the piece where it is, which scores and clears rows like any landing.
GameBot::TurnEnd GameBot::abandonGame(Turn& t) {
    const Program& p = sim_.program();
    WellGrid grid = readWell(p.screen, 0, p.cellGeometry);
    const int cleared = clearFullRows(grid);
    send({Keystroke::plain(kKeyEsc)}, 0);
    const int64_t until = nowUs() + 5000000;
    for (;;) {
        stepMs(5);
        const ScreenKind kind = screen();
        if (kind == ScreenKind::Options) break;
        if (kind != ScreenKind::Game || sim_.exited() || nowUs() > until) {
            loseTrack(t, "after Esc the options screen did not come");
            return TurnEnd::Lost;
        }
    }
    const int32_t score = turnStart_.score + 2 + rowScoreOf(cleared);
    const int lines = turnStart_.lines + cleared;
    if (p.gameState.score != score || p.gameState.lines != lines)
        fail(t.report, "Esc left score " + std::to_string(p.gameState.score) + " and lines " +
                           std::to_string(p.gameState.lines) + ", not " + std::to_string(score) +
                           " and " + std::to_string(lines));
    t.report.abandoned = true;
    return TurnEnd::Abandoned;
}

// The sound box covers part of the well for half a second; what was under it comes back.
bool GameBot::toggleSound(Turn& t) {
    const Program& p = sim_.program();
    const std::vector<uint8_t> before(p.screen.page(0), p.screen.page(0) + page0_.size());
    const bool soundWas = p.gameSettings.soundOn;
    send({Keystroke::plain(kKeyCtrlS)}, 0);
    stepMs(1);
    if (p.gameSettings.soundOn == soundWas) fail(t.report, "Ctrl-S did not switch the sound");
    if (p.screen.pixelOf(0, 280, 130) != 15 || p.screen.pixelOf(0, 360, 170) != 15)
        fail(t.report, "Ctrl-S shows no sound box");
    stepMs(510);
    if (!stillInTurn()) return loseTrack(t, "the piece landed during the sound box");
    const std::string left = changeOutside(before.data(), p.screen.page(0), {});
    if (!left.empty()) fail(t.report, "the sound box left the screen changed: " + left);
    ++t.report.soundToggles;
    return true;
}

// Turns and moves, all within the first ticks of the fall wait: nothing else changes the
// well meanwhile, so the piece must end exactly where the same moves lead on the grid.
bool GameBot::movePiece(Turn& t) {
    const Program& p = sim_.program();
    const WellGrid board = boardWithoutPiece();
    const GridPiece spawned = gridPieceOf(p.fallingPiece, p.cellGeometry);
    PlayStyle style;
    style.blunder = t.plan.blunder;
    style.finishing = t.finishing;
    const Placement placement = choosePlacement(board, spawned, style, rng_);
    std::vector<Keystroke> moves;
    for (int i = 0; i < placement.rotations; ++i) moves.push_back(playKey(t.keys.rotate));
    for (int i = 0; i < std::abs(placement.shift); ++i)
        moves.push_back(playKey(placement.shift < 0 ? t.keys.moveLeft : t.keys.moveRight));
    if (moves.empty()) return true;
    send(moves, kPlayKeySpacingUs);
    stepMs(1 + moves.size() * kPlayKeySpacingUs / 1000.0);
    if (!stillInTurn()) return loseTrack(t, "the piece landed while it was moved");
    checkMoved(t, placement);
    return true;
}

void GameBot::checkMoved(Turn& t, const Placement& placement) {
    const Program& p = sim_.program();
    const GridPiece moved = gridPieceOf(p.fallingPiece, p.cellGeometry);
    const GridPiece& want = placement.result;
    if (moved.matrix == want.matrix && moved.column == want.column && moved.row == want.row) return;
    fail(t.report, "turn " + std::to_string(t.number) + ": after " +
                       std::to_string(placement.rotations) + " turns and a shift of " +
                       std::to_string(placement.shift) + " piece " + std::to_string(moved.number) +
                       " stands at " + cellText(moved.column, moved.row) +
                       " where the moves lead to " + cellText(want.column, want.row) +
                       (moved.matrix != want.matrix ? ", turned otherwise" : ""));
}

// One to three speed-down keys, where the piece has room to fall by them and two rows more:
// each moves it down a row.
bool GameBot::speedDown(Turn& t) {
    const Program& p = sim_.program();
    const GridPiece before = gridPieceOf(p.fallingPiece, p.cellGeometry);
    const int room = landingRow(boardWithoutPiece(), before) - before.row;
    const int presses = roll(1, 3);
    if (room < presses + 2) return true;
    t.speedDowns = presses;
    send(std::vector<Keystroke>(presses, playKey(t.keys.speedDown)), kPlayKeySpacingUs * 2);
    stepMs(2);
    if (!stillInTurn()) return loseTrack(t, "the piece landed on a speed-down key");
    const int row = gridPieceOf(p.fallingPiece, p.cellGeometry).row;
    if (row != before.row + presses)
        fail(t.report, std::to_string(presses) + " speed-down keys moved the piece from row " +
                           std::to_string(before.row) + " to row " + std::to_string(row));
    return true;
}

// The piece hangs while the hazards get their ticks, but is dropped before it could
// land on its own: one row above its resting place is as low as it is let fall.
bool GameBot::hangForHazards(Turn& t) {
    const Program& p = sim_.program();
    ++t.report.hazardWaits;
    t.hung = true;
    const int budgetMs = roll(50, t.plan.maxWaitMs);
    for (double waited = 0; waited < budgetMs; waited += kHangStepMs) {
        const GridPiece before = gridPieceOf(p.fallingPiece, p.cellGeometry);
        if (landingRow(boardWithoutPiece(), before) - before.row <= 1) break;
        stepMs(kHangStepMs);
        if (!stillInTurn()) return loseTrack(t, "the piece landed while it hung");
        checkLeftAlone(t.report, before);
    }
    return true;
}

// Left alone, a piece only falls, a row at a time.
void GameBot::checkLeftAlone(GameReport& report, const GridPiece& before) {
    const Program& p = sim_.program();
    checkPieceInsideWell(report);
    const GridPiece after = gridPieceOf(p.fallingPiece, p.cellGeometry);
    if (after.column != before.column || after.matrix != before.matrix || after.row < before.row ||
        after.row > before.row + 1)
        fail(report, "a piece left alone went from " + cellText(before.column, before.row) +
                         " to " + cellText(after.column, after.row));
}

// The drop: its first pause shows the piece where the drop began, and from then on nothing
// but the piece moves until the rows are cleared.
bool GameBot::dropPiece(Turn& t) {
    const Program& p = sim_.program();
    send({playKey(t.keys.drop)}, 0);
    stepMs(1);
    if (!stillInTurn()) return loseTrack(t, "the piece landed before its drop began");
    if (!pieceDrawn()) fail(t.report, "the piece is not drawn as its drop begins");
    const GridPiece dropped = gridPieceOf(p.fallingPiece, p.cellGeometry);
    const WellGrid under = boardWithoutPiece();
    const int restRow = landingRow(under, dropped);
    checkHazardChanges(t, under);
    if (!followDrop(t, restRow, under.rows)) return false;
    if (!pieceDrawn()) fail(t.report, "the dropped piece is not drawn where it comes to rest");
    expectLanding(t.report, restRow, restRow - dropped.row);
    return true;
}

// Only the hazards change the well while a piece falls (see hazardsExplain). They get ticks
// while the piece hangs, and on a speed-down key when the fall delay is a multiple of their
// interval (4900 and 700).
void GameBot::checkHazardChanges(Turn& t, const WellGrid& under) {
    const int16_t delay = sim_.program().gameState.fallDelay;
    const bool spedDown = t.speedDowns > 0;
    const bool amoebaMayHaveRun =
        options_.amoeba() > 0 && (t.hung || (spedDown && delay % 700 == 0));
    const bool appearingMayHaveRun =
        options_.appearingBlocks() > 0 && (t.hung || (spedDown && delay % 690 == 0));
    for (int r = 0; r < under.rows; ++r)
        for (int c = 0; c < under.columns; ++c) {
            const uint8_t was = turnStart_.board.at(c, r), now = under.at(c, r);
            if (!hazardsExplain(was, now, amoebaMayHaveRun, appearingMayHaveRun))
                fail(t.report, cellText(c, r) + " went from colour " + std::to_string(was) +
                                   " to " + std::to_string(now) + " while the piece fell");
        }
}

// The dropped piece, pause by pause, down to the row where it comes to rest.
bool GameBot::followDrop(Turn& t, int restRow, int wellRows) {
    const Program& p = sim_.program();
    for (int pauses = 0;; ++pauses) {
        const GridPiece now = gridPieceOf(p.fallingPiece, p.cellGeometry);
        checkPieceInsideWell(t.report);
        if (now.row == restRow) return true;
        if (now.row > restRow || pauses > wellRows + 2)
            return loseTrack(t, "the dropped piece passed row " + std::to_string(restRow) +
                                    ", where it comes to rest, to row " + std::to_string(now.row));
        stepMs(kDropPauseMs);
        if (!stillInTurn())
            return loseTrack(t, "the dropped piece landed before row " + std::to_string(restRow));
    }
}

// What the landing must lead to, checked as the next piece appears or the game ends.
void GameBot::expectLanding(GameReport& report, int restRow, int rowsDropped) {
    const Program& p = sim_.program();
    Expectation& e = expected_;
    e.valid = true;
    e.grid = readWell(p.screen, 0, p.cellGeometry);
    std::vector<int> found;
    e.rowsCleared = clearFullRows(e.grid, &found);
    e.landingRow = restRow;
    const int bonus = 2 * (rowsDropped * p.cellGeometry.cellHeight / 7);
    e.score = turnStart_.score + bonus + 2 + rowScoreOf(e.rowsCleared);
    e.lines = static_cast<int16_t>(turnStart_.lines + e.rowsCleared);
    expectLevel(report);
    expectAmoeba(found);
    report.mostRowsAtOnce = std::max(report.mostRowsAtOnce, e.rowsCleared);
    ++landingsChecked_;
}

// Every ten lines a level, and up to level 9 a fall delay 850 shorter.
void GameBot::expectLevel(GameReport& report) {
    Expectation& e = expected_;
    e.level = turnStart_.level;
    e.fallDelay = turnStart_.fallDelay;
    if (e.lines / 10 <= turnStart_.level - options_.startLevel()) return;
    e.level = static_cast<int16_t>(options_.startLevel() + e.lines / 10);
    if (e.level < 10) e.fallDelay = static_cast<int16_t>(turnStart_.fallDelay - 850);
    ++report.levelUps;
}

// A cleared row takes the amoeba in it away; one above a cleared row sinks with its row.
void GameBot::expectAmoeba(const std::vector<int>& clearedRows) {
    const int cellHeight = sim_.program().cellGeometry.cellHeight;
    const AmoebaState& a = sim_.program().amoebaState;
    Expectation& e = expected_;
    e.amoebaCounter = a.counter;
    e.amoebaX = a.cellX;
    e.amoebaY = a.cellY;
    for (int row : clearedRows) {
        const int rowY = row * cellHeight;
        if (e.amoebaCounter > 0 && e.amoebaY == rowY) e.amoebaCounter = 0;
        if (e.amoebaCounter > 0 && e.amoebaY < rowY)
            e.amoebaY = static_cast<int16_t>(e.amoebaY + cellHeight);
    }
}

// After the landing: the next piece, or the banner when the game is over.
GameBot::TurnEnd GameBot::awaitNextPiece(Turn& t) {
    const int64_t until = nowUs() + 60000000;
    for (;;) {
        stepMs(kDropPauseMs);
        if (sim_.exited()) break;
        const int sum = statisticsSum();
        const ScreenKind kind = screen();
        if (kind == ScreenKind::GameOver) return TurnEnd::GameOver;
        if (sum == turnStart_.piecesDealt + 1 && kind == ScreenKind::Game) return TurnEnd::Continue;
        if (sum != turnStart_.piecesDealt || kind != ScreenKind::Game || nowUs() > until) {
            loseTrack(t, "after the landing neither a new piece nor the banner came");
            return TurnEnd::Lost;
        }
    }
    loseTrack(t, "the program ended after a landing");
    return TurnEnd::Lost;
}

// ---- The banner and the high-score screen

bool GameBot::finishGame(GameReport& report, const SavedHighScores& saved) {
    checkLastLanding(report);
    checkOutsidePlay(report, {kBanner});
    recordResult(report);
    const int way = roll(0, 9);
    send({bannerKey(way)}, 0);
    if (way == 0) return leaveBannerWithEsc(report, saved);
    if (!waitForHighScores(report)) return false;
    const int place = highScorePlaceOf(saved.table, sim_.program().gameState.score);
    report.highScorePlace = place;
    if (place > 0) {
        if (!enterName(report, saved.table, place)) return false;
    } else {
        checkUnranked(report, saved);
    }
    return leaveHighScores(report);
}

// The last landing, seen through the banner: the rows under the banner are not compared.
void GameBot::checkLastLanding(GameReport& report) {
    const Program& p = sim_.program();
    const GameState& g = p.gameState;
    const Expectation& e = expected_;
    if (!e.valid) {
        fail(report, "the game ended without a landing the bot saw");
        return;
    }
    if (g.score != e.score || g.lines != e.lines || g.level != e.level)
        fail(report, "the last landing left score " + std::to_string(g.score) + ", lines " +
                         std::to_string(g.lines) + ", level " + std::to_string(g.level) +
                         " where " + std::to_string(e.score) + ", " + std::to_string(e.lines) +
                         ", " + std::to_string(e.level) + " were due");
    if (e.landingRow != 0)
        fail(report,
             "the game ended on a piece that came to rest at row " + std::to_string(e.landingRow));
    const WellGrid now = readWell(p.screen, 0, p.cellGeometry);
    const auto differs = firstDifference(now, e.grid, [&](int, int r) {
        const int top = now.yOf(r), bottom = top + now.cellHeight - 1;
        return bottom >= kBanner.y1 && top <= kBanner.y2;
    });
    if (differs) {
        const auto [c, r] = *differs;
        fail(report, "at the end " + cellText(c, r) + " shows " + std::to_string(now.at(c, r)) +
                         " where the last landing leaves " + std::to_string(e.grid.at(c, r)));
    }
    expected_.valid = false;
}

void GameBot::recordResult(GameReport& report) {
    const GameState& g = sim_.program().gameState;
    report.pieces = statisticsSum();
    report.lines = g.lines;
    report.score = g.score;
    report.level = g.level;
}

// Any key ends the banner: way 0 is Esc, which skips the high scores, the others a key of the
// kinds a player might press.
Keystroke GameBot::bannerKey(int way) {
    if (way == 0) return Keystroke::plain(kKeyEsc);
    if (way == 1 || way == 2) return Keystroke::plain(kKeySpace);
    if (way == 3) return Keystroke::plain(kKeyEnter);
    if (way == 4) return Keystroke::extendedKey(kScanLeft);
    return Keystroke::plain(static_cast<uint8_t>('a' + roll(0, 9)));
}

// Esc on the banner skips the high-score screen: the score is not ranked.
bool GameBot::leaveBannerWithEsc(GameReport& report, const SavedHighScores& saved) {
    for (int64_t until = nowUs() + 3000000; screen() != ScreenKind::Options;) {
        const ScreenKind kind = screen();
        if (kind != ScreenKind::GameOver && kind != ScreenKind::Game && kind != ScreenKind::Other) {
            fail(report, std::string("Esc on the banner led to the ") + nameOf(kind) + " screen");
            return false;
        }
        if (sim_.exited() || nowUs() > until) {
            fail(report, "after Esc on the banner the options screen did not come");
            return false;
        }
        stepMs(10);
    }
    if (highScoresChanged(saved)) fail(report, "Esc on the banner changed the high scores");
    return true;
}

// Either screen of the high scores: the one that asks for a name or the one that waits for a key.
bool GameBot::waitForHighScores(GameReport& report) {
    const int64_t until = nowUs() + 3000000;
    while (screen() != ScreenKind::HighScores && screen() != ScreenKind::HighScorePrompt) {
        if (sim_.exited() || nowUs() > until) {
            fail(report,
                 std::string(
                     "the high-score screen did not come after the banner; the screen shows ") +
                     nameOf(screen()));
            return false;
        }
        stepMs(10);
    }
    return true;
}

// A ranked score asks for a name; the table and its file then hold it at its place.
bool GameBot::enterName(GameReport& report, const HighScoreTable& before, int place) {
    const Program& p = sim_.program();
    if (screen() != ScreenKind::HighScores)
        fail(report, "a score for place " + std::to_string(place) + " asked for no name");
    HighScoreTable want = before;
    insertHighScoreEntry(want, place, p.gameState.score, p.gameState.lines);
    const std::vector<Keystroke> name = randomName();
    want.entries[place - 1].name = typedName(codesOf(name));
    send(name, 1000);
    stepMs(name.size() + 5);
    if (!waitForScreen(ScreenKind::HighScorePrompt, 1000)) {
        fail(report, "after the name and Enter the high-score screen does not ask for a key");
        return false;
    }
    if (p.highScoreTable != want)
        fail(report,
             "the table after place " + std::to_string(place) + " differs from the ranking");
    checkHighScoreFile(report);
    return true;
}

// Up to 30 keys and Enter.
std::vector<Keystroke> GameBot::randomName() {
    std::vector<Keystroke> name;
    const int length = roll(0, 30);
    for (int i = 0; i < length; ++i) name.push_back(randomNameKey());
    name.push_back(Keystroke::plain(kKeyEnter));
    return name;
}

// Any code goes into a name: control codes, extended keys as two, Backspace as a step back.
Keystroke GameBot::randomNameKey() {
    const int kind = roll(0, 9);
    if (kind == 0) return Keystroke::plain(kKeyBackspace);
    if (kind == 1) {
        // An extended key whose scan code is 13 would end the name early.
        int scan = roll(1, 255);
        if (scan == kKeyEnter) scan = kScanLeft;
        return Keystroke::extendedKey(static_cast<uint8_t>(scan));
    }
    if (kind == 2) {
        int code = roll(1, 255);
        if (code == kKeyEnter) code = 1;
        return Keystroke::plain(static_cast<uint8_t>(code));
    }
    return Keystroke::plain(static_cast<uint8_t>(roll(32, 126)));
}

// A score that ranks nowhere goes straight to the table waiting for a key and changes nothing.
void GameBot::checkUnranked(GameReport& report, const SavedHighScores& saved) {
    if (screen() != ScreenKind::HighScorePrompt)
        fail(report, "a score that ranks nowhere is waiting for a name");
    if (highScoresChanged(saved))
        fail(report, "a score that ranks nowhere changed the high scores");
}

// Any letter leaves the table for the options screen.
bool GameBot::leaveHighScores(GameReport& report) {
    send({Keystroke::plain(static_cast<uint8_t>('a' + roll(0, 9)))}, 0);
    if (waitForScreen(ScreenKind::Options, 3000)) return true;
    fail(report,
         std::string("the options screen did not come after the high scores; the screen shows ") +
             nameOf(screen()));
    return false;
}

void GameBot::checkHighScoreFile(GameReport& report) {
    const Program& p = sim_.program();
    const std::string file = readHighScoreFile();
    if (file != highScoreFileOf(p.highScoreTable))
        fail(report, "hiscores.mvx does not hold the table as ten records");
    // Read back by the game's own loading, in a program of its own.
    HeadlessHost host;
    Program reader(host, p.console.directory());
    loadHighScores(reader);
    if (reader.highScoreTable != p.highScoreTable)
        fail(report, "hiscores.mvx reads back into another table");
    const std::string stray = strayFiles(p.console.directory());
    if (!stray.empty()) fail(report, "files left beside the two data files:" + stray);
}

// ---- The bot's errands

GameReport GameBot::playGame(const GameOptions& options, const GamePlan& plan) {
    GameReport report;
    report.options = options;
    options_ = options;
    extendedKeyChance_ = plan.extendedKeyChance;
    ++gameNumber_;
    const int64_t start = nowUs();
    const SavedHighScores saved = savedHighScores();
    if (!setOptions(options, report)) {
        report.lost = true;
        return report;
    }
    checkGameStart(report);
    const TurnEnd end = playTurns(report, plan);
    if (end == TurnEnd::Lost) return report;
    if (end == TurnEnd::Abandoned)
        checkAbandoned(report, saved);
    else if (!finishGame(report, saved))
        report.lost = true;
    report.virtualUs = nowUs() - start;
    return report;
}

std::vector<std::string> GameBot::rebindKeys(const std::vector<Keystroke>& typed) {
    const Program& p = sim_.program();
    if (!waitForScreen(ScreenKind::Options, 3000)) return {"rebind: not on the options screen"};
    const PromptAnswers answers = answerPrompts(typed, boundCodes(p.keyBindings));
    if (answers.prompts < 5)
        return {"rebind: the keys given answer only " + std::to_string(answers.prompts) +
                " prompts"};
    send({Keystroke::extendedKey(kScanF10)}, 0);
    if (!waitForScreen(ScreenKind::KeyBindings, 1000)) return {"F10 did not open the key bindings"};
    send(answers.sent, 2000);
    stepMs(answers.sent.size() * 2 + 5);
    if (!waitForScreen(ScreenKind::Options, 2000))
        return {
            std::string("after five keys the options screen did not come back; the screen shows ") +
            nameOf(screen())};
    const std::array<uint8_t, 5>& bound = answers.bound;
    std::vector<std::string> failures;
    if (boundCodes(p.keyBindings) != bound)
        failures.push_back("the key-bindings screen bound other keys than it was given");
    const std::string file = testing::readFile(p.console.directory() + "/" + kKeyFileName);
    if (file != keyFileOf({bound[0], bound[1], bound[2], bound[3], bound[4]}))
        failures.push_back("defkeys.mvx does not hold left, right, drop, speed down, rotate");
    const std::string stray = strayFiles(p.console.directory());
    if (!stray.empty()) failures.push_back("files left beside the two data files:" + stray);
    return failures;
}

std::vector<std::string> GameBot::viewHighScores() {
    const Program& p = sim_.program();
    if (!waitForScreen(ScreenKind::Options, 3000)) return {"F1: not on the options screen"};
    const SavedHighScores saved = savedHighScores();
    send({Keystroke::extendedKey(kScanF1)}, 0);
    if (!waitForScreen(ScreenKind::HighScorePrompt, 1000))
        return {
            std::string("F1 did not show the high scores waiting for a key; the screen shows ") +
            nameOf(screen())};
    std::vector<std::string> failures;
    if (p.gameState.score != -1)
        failures.push_back("F1 ranks a score of " + std::to_string(p.gameState.score));
    send({Keystroke::plain('q')}, 0);
    if (!waitForScreen(ScreenKind::Options, 2000))
        failures.push_back("after F1 the options screen did not come back");
    if (highScoresChanged(saved)) failures.push_back("F1 changed the high scores");
    return failures;
}

std::vector<std::string> GameBot::quit() {
    if (!waitForScreen(ScreenKind::Options, 3000)) return {"Ctrl-Q: not on the options screen"};
    send({Keystroke::plain(kKeyCtrlQ)}, 0);
    for (int i = 0; i < 100 && !sim_.exited(); ++i) stepMs(10);
    std::vector<std::string> failures;
    if (!sim_.exited()) return {"Ctrl-Q did not end the program"};
    if (sim_.exitStatus() != 1)
        failures.push_back("Ctrl-Q ended with status " + std::to_string(sim_.exitStatus()));
    if (!sim_.host().output().empty())
        failures.push_back("the program printed: " + sim_.host().output());
    if (sim_.host().displayOpen()) failures.push_back("Ctrl-Q left the graphics mode on");
    return failures;
}

}  // namespace morvex::bot
