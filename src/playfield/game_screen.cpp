// SPDX-License-Identifier: GPL-2.0-or-later
// The screen of a new game, drawn on the cleared page in a fixed order: walls, panels over them,
// labels, the statistics rows, then the board's geometry and its starting garbage.
#include "playfield/game_screen.h"

#include <array>
#include <string>

#include "platform/palette.h"
#include "playfield/cells.h"
#include "playfield/falling_piece.h"
#include "playfield/piece_catalogue.h"
#include "playfield/playfield_records.h"

namespace morvex {
namespace {

constexpr int kAllBlockSet = 3;
constexpr int kWallColour = kLightBlue;
constexpr int kPanelColour = kLightBlue;
constexpr int kTitleColour = kLightMagenta;
constexpr int kTextColour = kWhite;

// The statistics rows are 21 pixels apart, with 8x6 cells in their pictures.
constexpr int kStatisticsRowHeight = 21;
constexpr int kPictureX = 460;
constexpr int kPictureCellWidth = 8;
constexpr int kPictureCellHeight = 6;
constexpr int kCounterX = 600;
constexpr int kCounterDrop = 10;

// One garbage draw in 50; above 30 (19 chances) the cell is filled in one of colours 1..7.
constexpr int kGarbageRange = 50;
constexpr int kGarbageThreshold = 30;
constexpr int kGarbageColours = 7;

struct Panel {
    int x1, y1, x2, y2;
};

constexpr Panel kScorePanel{20, 20, 200, 100};
constexpr Panel kLinesPanel{20, 110, 200, 130};
constexpr Panel kNextPanel{20, 150, 200, 270};
constexpr Panel kLevelPanel{20, 300, 200, 320};
constexpr Panel kTitleBox{440, 10, 620, 60};

// The panels of this game, in drawing order; the preview and the title box come and go.
struct PanelList {
    std::array<Panel, 6> panels{};
    int count = 0;
};

PanelList panelsOf(const PlayfieldRecords& program) {
    PanelList list;
    auto add = [&list](Panel p) { list.panels[list.count++] = p; };
    add(kScorePanel);
    add(kLinesPanel);
    if (program.gameSettings.showNext == 1) add(kNextPanel);
    add(kLevelPanel);
    add({440, program.statisticsTop, 620, 340});
    if (program.gameSettings.blockSet < kAllBlockSet) add(kTitleBox);
    return list;
}

void drawSideWalls(PlayfieldRecords& program) {
    ScreenServices& screen = program.screen;
    screen.setDrawColour(kWallColour);
    for (const int d : wallLineDistances()) {
        screen.drawLine(kWellLeft - 1 - d, kWellTop, kWellLeft - 1 - d, kWellBottom);
        screen.drawLine(kWellRight + 1 + d, kWellTop, kWellRight + 1 + d, kWellBottom);
    }
}

// Filled first, so they cover the wall lines that cross them, and only then outlined.
void drawPanels(PlayfieldRecords& program) {
    ScreenServices& screen = program.screen;
    const PanelList list = panelsOf(program);
    screen.setFillColour(kBlack);
    for (int i = 0; i < list.count; ++i) {
        const Panel& p = list.panels[i];
        screen.fillBar(p.x1, p.y1, p.x2, p.y2);
    }
    screen.setDrawColour(kPanelColour);
    for (int i = 0; i < list.count; ++i) {
        const Panel& p = list.panels[i];
        screen.drawRectangle(p.x1, p.y1, p.x2, p.y2);
    }
}

void writeText(PlayfieldRecords& program, int x, int y, HorizontalJustify h, VerticalJustify v,
               const std::string& text) {
    program.screen.setTextJustify(h, v);
    program.screen.drawText(x, y, text);
}

void writeLabels(PlayfieldRecords& program) {
    ScreenServices& screen = program.screen;
    using H = HorizontalJustify;
    using V = VerticalJustify;
    if (program.gameSettings.blockSet < kAllBlockSet) {
        screen.setTextStyle(Font::Triplex, 4);
        screen.setDrawColour(kTitleColour);
        writeText(program, 487, 18, H::Left, V::Top, "Morvex");
    }
    screen.setTextStyle(Font::Default, 2);
    screen.setDrawColour(kTextColour);
    writeText(program, 70, 30, H::Left, V::Top, "Score");
    writeText(program, 150, 55, H::Centre, V::Top, "0");
    writeText(program, 70, 113, H::Centre, V::Top, "Lines");
    if (program.gameSettings.showNext == 1) writeText(program, 113, 175, H::Centre, V::Top, "Next");
    writeText(program, 193, 129, H::Right, V::Bottom, "0");
    writeText(program, 110, 320, H::Right, V::Bottom, "Level");
    writeText(program, 193, 320, H::Right, V::Bottom, std::to_string(program.gameState.level));
}

// The counters are written last and leave right/bottom justification in force, which the
// turn loop's first counter update draws with.
void drawStatistics(PlayfieldRecords& program) {
    ScreenServices& screen = program.screen;
    const BlockSet set = blockSetOf(program.gameSettings.blockSet);
    const int top = program.statisticsTop;
    screen.setTextStyle(Font::Default, 1);
    screen.setDrawColour(kTextColour);
    writeText(program, 570, top + 15, HorizontalJustify::Right, VerticalJustify::Bottom,
              "Statistics");
    for (int k = 1; k <= set.pieceCount; ++k)
        drawPiecePicture(program, set.firstPiece + k - 1, kPictureX, top + kStatisticsRowHeight * k,
                         kPictureCellWidth, kPictureCellHeight);
    screen.setDrawColour(kTextColour);
    for (int k = 1; k <= set.pieceCount; ++k)
        screen.drawText(kCounterX, top + kStatisticsRowHeight * k + kCounterDrop, "0");
}

int garbageRows(const PlayfieldRecords& program) {
    const int rows = wellRows(program);
    switch (program.gameSettings.startHeight) {
        case 1:
            return rows / 5;
        case 2:
            return rows / 3;
        case 3:
            return rows / 2;
        case 4:
            return 2 * rows / 3;
        default:
            return 0;
    }
}

// Bottom row first, left to right, one draw per cell and a colour draw only for a filled cell,
// so a seed always gives the same garbage.
void drawGarbage(PlayfieldRecords& program) {
    const int rows = garbageRows(program);
    const int columns = wellColumns(program);
    const int w = program.cellGeometry.cellWidth, h = program.cellGeometry.cellHeight;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            if (program.console.random(kGarbageRange) <= kGarbageThreshold) continue;
            const int colour = program.console.random(kGarbageColours) + 1;
            drawGarbageCell(program, kWellLeft + (c - 1) * w, kWellHeight - r * h, colour);
        }
    }
}

}  // namespace

// Each pair of lines moves d on by the step with its fraction dropped, and the step grows by
// a half, so the walls open out from the well towards the screen's edges.
std::vector<int> wallLineDistances() {
    std::vector<int> distances;
    int d = 0;
    int stepHalves = 2;
    while (d <= kWellLeft - 1) {
        distances.push_back(d);
        d += stepHalves / 2;
        stepHalves += 1;
    }
    return distances;
}

// Chosen so that the statistics rows end near the bottom of the screen.
int statisticsTopFor(int blockSet) {
    switch (blockSet) {
        case 1:
            return 111;
        case 2:
            return 216;
        case 3:
            return 1;
        default:
            return 174;
    }
}

void drawGameScreen(PlayfieldRecords& program) {
    program.statisticsTop = static_cast<int16_t>(statisticsTopFor(program.gameSettings.blockSet));
    drawSideWalls(program);
    drawPanels(program);
    writeLabels(program);
    drawStatistics(program);
    setCellGeometry(program, program.gameSettings.boardShape);
    if (program.gameSettings.startHeight > 0) drawGarbage(program);
    program.screen.setTextStyle(Font::Default, 2);
}

}  // namespace morvex
