// The bot follows the program step by step on the virtual clock and acts only at moments it can
// reason about: right after a piece appears (its fall wait has just begun, no hazard has had a
// tick yet), every 20 ms while it leaves a piece to hang for the hazards, and during the hard
// drop, whose 6 ms pauses show the piece drawn at each row and, in the last one, at rest where it
// lands, with nothing left to change the well before the rows are cleared.
#include "game_bot.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "app/program.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/sim_runner.h"
#include "screens/high_score_file.h"
#include "screens/key_file.h"
#include "testing/read_file.h"

namespace morvex::bot {

namespace {

constexpr int kMaxFailures = 20;
// Options screen frames are 13 ms and read one code each, an extended key's two in two frames.
constexpr int64_t kOptionKeySpacingUs = 30000;
constexpr int64_t kPlayKeySpacingUs = 100;
constexpr double kDropPauseMs = 6;
constexpr double kHangStepMs = 20;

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

}  // namespace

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

Keystroke GameBot::playKey(uint8_t code) {
    // The turn loop reads the code after a 0, so both ways of typing a code are the same key.
    std::uniform_real_distribution<double> unit(0, 1);
    if (code == 0 || unit(rng_) < extendedKeyChance_) return Keystroke::extendedKey(code);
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

std::string GameBot::readHighScoreFile() const {
    return testing::readFile(sim_.program().console.directory() + "/" + kHighScoreFileName);
}

bool GameBot::setOptions(const GameOptions& options, GameReport& report) {
    Program& p = sim_.program();
    if (!waitForScreen(ScreenKind::Options, 3000)) {
        fail(report,
             std::string("the options screen did not come; the screen shows ") + nameOf(screen()));
        return false;
    }
    std::vector<Keystroke> keys;
    int row = p.optionsScreen.selectedRow;
    const GameSettings& s = p.gameSettings;
    const std::array<int16_t, 8> current = {s.showNext,    s.boardShape,     s.startLevel,
                                            s.startHeight, s.blockSet,       s.effectsSpeed,
                                            s.amoeba,      s.appearingBlocks};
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
    send(keys, kOptionKeySpacingUs);
    stepMs(static_cast<double>(keys.size() - 1) * kOptionKeySpacingUs / 1000.0);
    const int64_t until = nowUs() + 2000000;
    while (statisticsSum() < 1 || screen() != ScreenKind::Game) {
        if (sim_.exited() || nowUs() > until) {
            fail(report,
                 std::string("no game started after Enter; the screen shows ") + nameOf(screen()));
            return false;
        }
        stepMs(2);
    }
    const GameSettings& after = p.gameSettings;
    const std::array<int16_t, 8> chosen = {
        after.showNext, after.boardShape,   after.startLevel, after.startHeight,
        after.blockSet, after.effectsSpeed, after.amoeba,     after.appearingBlocks};
    if (chosen != options.value) {
        GameOptions got;
        got.value = chosen;
        fail(report, "the options screen set " + describe(got));
        return false;
    }
    return true;
}

void GameBot::checkGameStart(GameReport& report) {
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
    page0_.assign(p.screen.page(0),
                  p.screen.page(0) + ScreenServices::kWidth * ScreenServices::kHeight);
    page1_.assign(p.screen.page(1),
                  p.screen.page(1) + ScreenServices::kWidth * ScreenServices::kHeight);
    statistics_.fill(0);
    nextPiece_ = 0;
    expected_.valid = false;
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

void GameBot::checkTurnStart(GameReport& report, int turn) {
    const Program& p = sim_.program();
    const GameState& g = p.gameState;
    const FallingPiece& f = p.fallingPiece;
    const int set = options_.blockSet();
    const int first = firstPieceOf(set), count = pieceCountOf(set);
    const int piece = f.number;

    // The statistics: one more in the slot of the piece that has just appeared, and nowhere else.
    std::array<int16_t, 16> want = statistics_;
    if (piece >= first && piece < first + count) want[statisticsSlotOf(set, piece)] += 1;
    if (g.statistics != want || statisticsSum() != turn) {
        std::ostringstream out;
        out << "after " << turn << " pieces (the last a " << piece << ") the statistics read";
        for (int slot = 1; slot <= 15; ++slot) out << " " << g.statistics[slot];
        fail(report, out.str());
    }
    statistics_ = g.statistics;
    if (piece < first || piece >= first + count || g.nextPiece < first ||
        g.nextPiece >= first + count)
        fail(report, "piece " + std::to_string(piece) + " and next " + std::to_string(g.nextPiece) +
                         " from block set " + std::to_string(set));
    if (nextPiece_ != 0 && piece != nextPiece_)
        fail(report, "piece " + std::to_string(piece) + " came where the preview said " +
                         std::to_string(nextPiece_));
    nextPiece_ = g.nextPiece;

    const std::string outside = pieceOutsideWell();
    if (!outside.empty()) fail(report, outside);
    const GridPiece gp = gridPieceOf(f, p.cellGeometry);
    const int columns = kWellWidth / p.cellGeometry.cellWidth;
    if (gp.column != spawnColumnOf(columns) || gp.row != 0)
        fail(report,
             "piece " + std::to_string(piece) + " appeared at " + cellText(gp.column, gp.row));
    if (!pieceDrawn()) fail(report, "the new piece is not drawn in its colour");

    if (options_.showNext() == 1 && g.nextPiece >= 1 && g.nextPiece <= 15) {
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
    if (options_.amoeba() == 0 && p.amoebaState.counter != 0)
        fail(report, "the amoeba is at work with the amoeba off");
    const auto& tones = sim_.host().toneLog();
    if (!tones.empty() && tones.back().hz != 0)
        fail(report, "a tone of " + std::to_string(tones.back().hz) + " Hz goes on into the turn");

    if (expected_.valid) {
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
            fail(report, "the amoeba is at " + std::to_string(a.cellX) + "," +
                             std::to_string(a.cellY) + " counter " + std::to_string(a.counter) +
                             " where the cleared rows leave it at " + std::to_string(e.amoebaX) +
                             "," + std::to_string(e.amoebaY) + " counter " +
                             std::to_string(e.amoebaCounter));
        const WellGrid now = readWell(p.screen, 0, p.cellGeometry);
        const std::vector<bool> mask = pieceMask(now, gp);
        for (int r = 0; r < now.rows; ++r)
            for (int c = 0; c < now.columns; ++c) {
                if (mask[static_cast<size_t>(r) * now.columns + c]) continue;
                if (now.at(c, r) != e.grid.at(c, r)) {
                    fail(report, cellText(c, r) + " shows colour " + std::to_string(now.at(c, r)) +
                                     " where the landing and its " + std::to_string(e.rowsCleared) +
                                     " cleared rows leave " + std::to_string(e.grid.at(c, r)));
                    r = now.rows;
                    break;
                }
            }
        expected_.valid = false;
    }
    if (turn > 1) checkOutsidePlay(report, {});
    turnStart_ = {g.score, g.lines, g.level, g.fallDelay, statisticsSum(), boardWithoutPiece()};
}

// One turn, from the moment the piece has appeared to the moment the next one appears or the
// game is over.
GameBot::TurnEnd GameBot::playTurn(GameReport& report, const GamePlan& plan, int turn,
                                   bool finishing) {
    Program& p = sim_.program();
    const KeyBindings keys = p.keyBindings;
    const int cellHeight = p.cellGeometry.cellHeight;
    std::uniform_real_distribution<double> unit(0, 1);
    const int32_t scoreBefore = turnStart_.score;
    const int16_t linesBefore = turnStart_.lines;
    const int16_t levelBefore = turnStart_.level;
    const int16_t fallDelayBefore = turnStart_.fallDelay;
    bool hung = false;
    int speedDowns = 0;

    const auto lostTrack = [&](const std::string& what) {
        fail(report, "turn " + std::to_string(turn) + ": " + what + "; the screen shows " +
                         nameOf(screen()) + ", the statistics add up to " +
                         std::to_string(statisticsSum()) + " (" +
                         std::to_string(turnStart_.piecesDealt) + " as the piece appeared)" +
                         (sim_.exited() ? ", the program has ended" : ""));
        report.lost = true;
        return TurnEnd::Lost;
    };
    const auto stillInTurn = [&] {
        return !sim_.exited() && statisticsSum() == turnStart_.piecesDealt &&
               screen() == ScreenKind::Game;
    };

    if (!finishing && unit(rng_) < plan.abandonChance) {
        // Esc lands the piece where it is, which scores and clears rows like any landing.
        WellGrid grid = readWell(p.screen, 0, p.cellGeometry);
        const int cleared = clearFullRows(grid);
        send({Keystroke::plain(kKeyEsc)}, 0);
        const int64_t until = nowUs() + 5000000;
        for (;;) {
            stepMs(5);
            const ScreenKind kind = screen();
            if (kind == ScreenKind::Options) break;
            if (kind != ScreenKind::Game || sim_.exited() || nowUs() > until)
                return lostTrack("after Esc the options screen did not come");
        }
        const int32_t score = scoreBefore + 2 + rowScoreOf(cleared);
        if (p.gameState.score != score || p.gameState.lines != linesBefore + cleared)
            fail(report, "Esc left score " + std::to_string(p.gameState.score) + " and lines " +
                             std::to_string(p.gameState.lines) + ", not " + std::to_string(score) +
                             " and " + std::to_string(linesBefore + cleared));
        report.abandoned = true;
        return TurnEnd::Abandoned;
    }

    if (!finishing && unit(rng_) < plan.soundToggleChance) {
        // The sound box covers part of the well for half a second; what was under it comes back.
        const std::vector<uint8_t> before(p.screen.page(0), p.screen.page(0) + page0_.size());
        const bool soundWas = p.gameSettings.soundOn;
        send({Keystroke::plain(kKeyCtrlS)}, 0);
        stepMs(1);
        if (p.gameSettings.soundOn == soundWas) fail(report, "Ctrl-S did not switch the sound");
        if (p.screen.pixelOf(0, 280, 130) != 15 || p.screen.pixelOf(0, 360, 170) != 15)
            fail(report, "Ctrl-S shows no sound box");
        stepMs(510);
        if (!stillInTurn()) return lostTrack("the piece landed during the sound box");
        const std::string left = changeOutside(before.data(), p.screen.page(0), {});
        if (!left.empty()) fail(report, "the sound box left the screen changed: " + left);
        ++report.soundToggles;
    }

    // Turns and moves, all within the first ticks of the fall wait: nothing else changes the
    // well meanwhile, so the piece must end exactly where the same moves lead on the grid.
    const WellGrid board = boardWithoutPiece();
    const GridPiece spawned = gridPieceOf(p.fallingPiece, p.cellGeometry);
    PlayStyle style;
    style.blunder = plan.blunder;
    style.finishing = finishing;
    const Placement placement = choosePlacement(board, spawned, style, rng_);
    std::vector<Keystroke> moves;
    for (int i = 0; i < placement.rotations; ++i) moves.push_back(playKey(keys.rotate));
    for (int i = 0; i < std::abs(placement.shift); ++i)
        moves.push_back(playKey(placement.shift < 0 ? keys.moveLeft : keys.moveRight));
    if (!moves.empty()) {
        send(moves, kPlayKeySpacingUs);
        stepMs(1 + moves.size() * kPlayKeySpacingUs / 1000.0);
        if (!stillInTurn()) return lostTrack("the piece landed while it was moved");
        const GridPiece moved = gridPieceOf(p.fallingPiece, p.cellGeometry);
        if (moved.matrix != placement.result.matrix || moved.column != placement.result.column ||
            moved.row != placement.result.row)
            fail(report, "turn " + std::to_string(turn) + ": after " +
                             std::to_string(placement.rotations) + " turns and a shift of " +
                             std::to_string(placement.shift) + " piece " +
                             std::to_string(moved.number) + " stands at " +
                             cellText(moved.column, moved.row) + " where the moves lead to " +
                             cellText(placement.result.column, placement.result.row) +
                             (moved.matrix != placement.result.matrix ? ", turned otherwise" : ""));
    }

    if (!finishing && unit(rng_) < plan.speedDownChance) {
        const GridPiece before = gridPieceOf(p.fallingPiece, p.cellGeometry);
        const int room = landingRow(boardWithoutPiece(), before) - before.row;
        const int presses = std::uniform_int_distribution<int>(1, 3)(rng_);
        if (room >= presses + 2) {
            speedDowns = presses;
            send(std::vector<Keystroke>(presses, playKey(keys.speedDown)), kPlayKeySpacingUs * 2);
            stepMs(2);
            if (!stillInTurn()) return lostTrack("the piece landed on a speed-down key");
            const int row = gridPieceOf(p.fallingPiece, p.cellGeometry).row;
            if (row != before.row + presses)
                fail(report, std::to_string(presses) +
                                 " speed-down keys moved the piece from row " +
                                 std::to_string(before.row) + " to row " + std::to_string(row));
        }
    }

    if (!finishing && unit(rng_) < plan.waitChance) {
        // The piece hangs while the hazards get their ticks, but is dropped before it could
        // land on its own: one row above its resting place is as low as it is let fall.
        ++report.hazardWaits;
        hung = true;
        const int budgetMs = std::uniform_int_distribution<int>(50, plan.maxWaitMs)(rng_);
        for (double waited = 0; waited < budgetMs; waited += kHangStepMs) {
            const GridPiece before = gridPieceOf(p.fallingPiece, p.cellGeometry);
            if (landingRow(boardWithoutPiece(), before) - before.row <= 1) break;
            stepMs(kHangStepMs);
            if (!stillInTurn()) return lostTrack("the piece landed while it hung");
            const std::string outside = pieceOutsideWell();
            if (!outside.empty()) fail(report, outside);
            // Left alone, a piece only falls, a row at a time.
            const GridPiece after = gridPieceOf(p.fallingPiece, p.cellGeometry);
            if (after.column != before.column || after.matrix != before.matrix ||
                after.row < before.row || after.row > before.row + 1)
                fail(report, "a piece left alone went from " + cellText(before.column, before.row) +
                                 " to " + cellText(after.column, after.row));
        }
    }

    // The drop: its first pause shows the piece where the drop began, and from then on nothing
    // but the piece moves until the rows are cleared.
    send({playKey(keys.drop)}, 0);
    stepMs(1);
    if (!stillInTurn()) return lostTrack("the piece landed before its drop began");
    if (!pieceDrawn()) fail(report, "the piece is not drawn as its drop begins");
    const GridPiece dropped = gridPieceOf(p.fallingPiece, p.cellGeometry);
    const WellGrid under = boardWithoutPiece();
    const int restRow = landingRow(under, dropped);
    // Only the hazards change the well while a piece falls: an appearing block fills an empty
    // cell in a colour 1 to 7, the amoeba empties a cell. They get ticks while the piece hangs,
    // and on a speed-down key when the fall delay is a multiple of their interval (4900 and 700).
    const int16_t delay = p.gameState.fallDelay;
    const bool amoebaMayHaveRun =
        options_.amoeba() > 0 && (hung || (speedDowns > 0 && delay % 700 == 0));
    const bool appearingMayHaveRun =
        options_.appearingBlocks() > 0 && (hung || (speedDowns > 0 && delay % 690 == 0));
    for (int r = 0; r < under.rows; ++r)
        for (int c = 0; c < under.columns; ++c) {
            const uint8_t was = turnStart_.board.at(c, r), now = under.at(c, r);
            if (was == now) continue;
            const bool appeared = was == 0 && now >= 1 && now <= 7 && appearingMayHaveRun;
            const bool eaten = now == 0 && amoebaMayHaveRun;
            if (!appeared && !eaten)
                fail(report, cellText(c, r) + " went from colour " + std::to_string(was) + " to " +
                                 std::to_string(now) + " while the piece fell");
        }
    for (int pauses = 0;; ++pauses) {
        const GridPiece now = gridPieceOf(p.fallingPiece, p.cellGeometry);
        const std::string outside = pieceOutsideWell();
        if (!outside.empty()) fail(report, outside);
        if (now.row == restRow) break;
        if (now.row > restRow || pauses > under.rows + 2)
            return lostTrack("the dropped piece passed row " + std::to_string(restRow) +
                             ", where it comes to rest, to row " + std::to_string(now.row));
        stepMs(kDropPauseMs);
        if (!stillInTurn())
            return lostTrack("the dropped piece landed before row " + std::to_string(restRow));
    }
    if (!pieceDrawn()) fail(report, "the dropped piece is not drawn where it comes to rest");

    // What the landing must lead to.
    Expectation& e = expected_;
    e.valid = true;
    e.grid = readWell(p.screen, 0, p.cellGeometry);
    std::vector<int> found;
    e.rowsCleared = clearFullRows(e.grid, &found);
    e.landingRow = restRow;
    const int bonus = 2 * ((restRow - dropped.row) * cellHeight / 7);
    e.score = scoreBefore + bonus + 2 + rowScoreOf(e.rowsCleared);
    e.lines = static_cast<int16_t>(linesBefore + e.rowsCleared);
    e.level = levelBefore;
    e.fallDelay = fallDelayBefore;
    if (e.lines / 10 > levelBefore - options_.startLevel()) {
        e.level = static_cast<int16_t>(options_.startLevel() + e.lines / 10);
        if (e.level < 10) e.fallDelay = static_cast<int16_t>(fallDelayBefore - 850);
        ++report.levelUps;
    }
    const AmoebaState& a = p.amoebaState;
    e.amoebaCounter = a.counter;
    e.amoebaX = a.cellX;
    e.amoebaY = a.cellY;
    for (int row : found) {
        const int rowY = row * cellHeight;
        if (e.amoebaCounter > 0 && e.amoebaY == rowY) e.amoebaCounter = 0;
        if (e.amoebaCounter > 0 && e.amoebaY < rowY)
            e.amoebaY = static_cast<int16_t>(e.amoebaY + cellHeight);
    }
    report.mostRowsAtOnce = std::max(report.mostRowsAtOnce, e.rowsCleared);
    ++landingsChecked_;

    const int64_t until = nowUs() + 60000000;
    for (;;) {
        stepMs(kDropPauseMs);
        if (sim_.exited()) return lostTrack("the program ended after a landing");
        const int sum = statisticsSum();
        const ScreenKind kind = screen();
        if (kind == ScreenKind::GameOver) return TurnEnd::GameOver;
        if (sum == turnStart_.piecesDealt + 1 && kind == ScreenKind::Game) return TurnEnd::Continue;
        if (sum != turnStart_.piecesDealt || kind != ScreenKind::Game || nowUs() > until)
            return lostTrack("after the landing neither a new piece nor the banner came");
    }
}

bool GameBot::finishGame(GameReport& report, const HighScoreTable& before,
                         const std::string& fileBefore) {
    Program& p = sim_.program();
    const GameState& g = p.gameState;
    // The last landing, seen through the banner: the rows under the banner are not compared.
    const Expectation& e = expected_;
    if (e.valid) {
        if (g.score != e.score || g.lines != e.lines || g.level != e.level)
            fail(report, "the last landing left score " + std::to_string(g.score) + ", lines " +
                             std::to_string(g.lines) + ", level " + std::to_string(g.level) +
                             " where " + std::to_string(e.score) + ", " + std::to_string(e.lines) +
                             ", " + std::to_string(e.level) + " were due");
        if (e.landingRow != 0)
            fail(report, "the game ended on a piece that came to rest at row " +
                             std::to_string(e.landingRow));
        const WellGrid now = readWell(p.screen, 0, p.cellGeometry);
        for (int r = 0; r < now.rows; ++r) {
            const int top = now.yOf(r), bottom = top + now.cellHeight - 1;
            if (bottom >= 155 && top <= 190) continue;
            for (int c = 0; c < now.columns; ++c)
                if (now.at(c, r) != e.grid.at(c, r)) {
                    fail(report,
                         "at the end " + cellText(c, r) + " shows " + std::to_string(now.at(c, r)) +
                             " where the last landing leaves " + std::to_string(e.grid.at(c, r)));
                    r = now.rows;
                    break;
                }
        }
        expected_.valid = false;
    } else {
        fail(report, "the game ended without a landing the bot saw");
    }
    checkOutsidePlay(report, {{215, 155, 430, 190}});
    report.pieces = statisticsSum();
    report.lines = g.lines;
    report.score = g.score;
    report.level = g.level;

    std::uniform_int_distribution<int> pick(0, 9);
    const int way = pick(rng_);
    Keystroke bannerKey = Keystroke::plain('x');
    if (way == 0) bannerKey = Keystroke::plain(kKeyEsc);
    if (way == 1 || way == 2) bannerKey = Keystroke::plain(kKeySpace);
    if (way == 3) bannerKey = Keystroke::plain(kKeyEnter);
    if (way == 4) bannerKey = Keystroke::extendedKey(kScanLeft);
    if (way >= 5) bannerKey = Keystroke::plain(static_cast<uint8_t>('a' + pick(rng_)));
    send({bannerKey}, 0);

    if (way == 0) {
        // Esc on the banner skips the high-score screen: the score is not ranked.
        for (int64_t until = nowUs() + 3000000; screen() != ScreenKind::Options;) {
            const ScreenKind kind = screen();
            if (kind != ScreenKind::GameOver && kind != ScreenKind::Game &&
                kind != ScreenKind::Other) {
                fail(report,
                     std::string("Esc on the banner led to the ") + nameOf(kind) + " screen");
                return false;
            }
            if (sim_.exited() || nowUs() > until) {
                fail(report, "after Esc on the banner the options screen did not come");
                return false;
            }
            stepMs(10);
        }
        if (!sameTable(p.highScoreTable, before) || readHighScoreFile() != fileBefore)
            fail(report, "Esc on the banner changed the high scores");
        return true;
    }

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
    HighScoreTable want = before;
    const int place = highScorePlaceOf(before, g.score);
    report.highScorePlace = place;
    if (place > 0) {
        if (screen() != ScreenKind::HighScores)
            fail(report, "a score for place " + std::to_string(place) + " asked for no name");
        insertHighScoreEntry(want, place, g.score, g.lines);
        // Any code goes into a name: control codes, extended keys as two, Backspace as a step back.
        std::vector<Keystroke> name;
        const int length = std::uniform_int_distribution<int>(0, 30)(rng_);
        for (int i = 0; i < length; ++i) {
            const int kind = pick(rng_);
            if (kind == 0) {
                name.push_back(Keystroke::plain(kKeyBackspace));
            } else if (kind == 1) {
                // An extended key whose scan code is 13 would end the name early.
                int scan = std::uniform_int_distribution<int>(1, 255)(rng_);
                if (scan == kKeyEnter) scan = kScanLeft;
                name.push_back(Keystroke::extendedKey(static_cast<uint8_t>(scan)));
            } else if (kind == 2) {
                int code = std::uniform_int_distribution<int>(1, 255)(rng_);
                if (code == kKeyEnter) code = 1;
                name.push_back(Keystroke::plain(static_cast<uint8_t>(code)));
            } else {
                name.push_back(Keystroke::plain(
                    static_cast<uint8_t>(std::uniform_int_distribution<int>(32, 126)(rng_))));
            }
        }
        name.push_back(Keystroke::plain(kKeyEnter));
        want.entries[place - 1].name = typedName(codesOf(name));
        send(name, 1000);
        stepMs(name.size() + 5);
        if (!waitForScreen(ScreenKind::HighScorePrompt, 1000)) {
            fail(report, "after the name and Enter the high-score screen does not ask for a key");
            return false;
        }
        if (!sameTable(p.highScoreTable, want))
            fail(report,
                 "the table after place " + std::to_string(place) + " differs from the ranking");
        checkHighScoreFile(report);
    } else {
        if (screen() != ScreenKind::HighScorePrompt)
            fail(report, "a score that ranks nowhere is waiting for a name");
        if (!sameTable(p.highScoreTable, before) || readHighScoreFile() != fileBefore)
            fail(report, "a score that ranks nowhere changed the high scores");
    }
    send({Keystroke::plain(static_cast<uint8_t>('a' + pick(rng_)))}, 0);
    if (!waitForScreen(ScreenKind::Options, 3000)) {
        fail(report,
             std::string(
                 "the options screen did not come after the high scores; the screen shows ") +
                 nameOf(screen()));
        return false;
    }
    return true;
}

void GameBot::checkHighScoreFile(GameReport& report) {
    Program& p = sim_.program();
    const std::string file = readHighScoreFile();
    if (file != highScoreFileOf(p.highScoreTable))
        fail(report, "hiscores.mvx does not hold the table as ten records");
    // Read back by the game's own loading, in a program of its own.
    HeadlessHost host;
    Program reader(host, p.console.directory());
    loadHighScores(reader);
    if (!sameTable(reader.highScoreTable, p.highScoreTable))
        fail(report, "hiscores.mvx reads back into another table");
    const std::string stray = strayFiles(p.console.directory());
    if (!stray.empty()) fail(report, "files left beside the two data files:" + stray);
}

GameReport GameBot::playGame(const GameOptions& options, const GamePlan& plan) {
    GameReport report;
    report.options = options;
    options_ = options;
    extendedKeyChance_ = plan.extendedKeyChance;
    ++gameNumber_;
    const int64_t start = nowUs();
    const HighScoreTable before = sim_.program().highScoreTable;
    const std::string fileBefore = readHighScoreFile();
    if (!setOptions(options, report)) {
        report.lost = true;
        return report;
    }
    checkGameStart(report);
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
            return report;
        }
        const TurnEnd end = playTurn(report, plan, turn, turn > plan.plannedPieces);
        if (end == TurnEnd::Lost) return report;
        if (end == TurnEnd::Abandoned) {
            report.pieces = turn;
            report.score = sim_.program().gameState.score;
            report.lines = sim_.program().gameState.lines;
            report.level = sim_.program().gameState.level;
            if (!sameTable(sim_.program().highScoreTable, before) ||
                readHighScoreFile() != fileBefore)
                fail(report, "a game abandoned with Esc changed the high scores");
            report.virtualUs = nowUs() - start;
            return report;
        }
        if (end == TurnEnd::GameOver) break;
    }
    if (!finishGame(report, before, fileBefore)) report.lost = true;
    report.virtualUs = nowUs() - start;
    return report;
}

std::vector<std::string> GameBot::rebindKeys(const std::vector<Keystroke>& typed) {
    GameReport report;
    Program& p = sim_.program();
    if (!waitForScreen(ScreenKind::Options, 3000)) return {"rebind: not on the options screen"};
    // The prompts in order, each refusing the codes bound to the four other actions.
    std::array<uint8_t, 5> bound = {p.keyBindings.moveLeft, p.keyBindings.moveRight,
                                    p.keyBindings.rotate, p.keyBindings.drop,
                                    p.keyBindings.speedDown};
    std::vector<Keystroke> sent;
    int prompt = 0;
    for (const Keystroke& k : typed) {
        if (prompt == 5) break;
        sent.push_back(k);
        const uint8_t code = k.extended ? k.scanCode : k.code;
        bool taken = false;
        for (int other = 0; other < 5; ++other) taken |= other != prompt && bound[other] == code;
        if (!taken) bound[prompt++] = code;
    }
    if (prompt < 5)
        return {"rebind: the keys given answer only " + std::to_string(prompt) + " prompts"};
    send({Keystroke::extendedKey(kScanF10)}, 0);
    if (!waitForScreen(ScreenKind::KeyBindings, 1000)) return {"F10 did not open the key bindings"};
    send(sent, 2000);
    stepMs(sent.size() * 2 + 5);
    if (!waitForScreen(ScreenKind::Options, 2000))
        return {
            std::string("after five keys the options screen did not come back; the screen shows ") +
            nameOf(screen())};
    const KeyBindings& k = p.keyBindings;
    std::vector<std::string> failures;
    if (std::array<uint8_t, 5>{k.moveLeft, k.moveRight, k.rotate, k.drop, k.speedDown} != bound)
        failures.push_back("the key-bindings screen bound other keys than it was given");
    const std::string file = testing::readFile(p.console.directory() + "/" + kKeyFileName);
    if (file != keyFileOf({bound[0], bound[1], bound[2], bound[3], bound[4]}))
        failures.push_back("defkeys.mvx does not hold left, right, drop, speed down, rotate");
    const std::string stray = strayFiles(p.console.directory());
    if (!stray.empty()) failures.push_back("files left beside the two data files:" + stray);
    return failures;
}

std::vector<std::string> GameBot::viewHighScores() {
    Program& p = sim_.program();
    if (!waitForScreen(ScreenKind::Options, 3000)) return {"F1: not on the options screen"};
    const HighScoreTable before = p.highScoreTable;
    const std::string file = readHighScoreFile();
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
    if (!sameTable(p.highScoreTable, before) || readHighScoreFile() != file)
        failures.push_back("F1 changed the high scores");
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
