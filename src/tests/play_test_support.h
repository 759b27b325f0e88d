// SPDX-License-Identifier: GPL-2.0-or-later
// Test support for play: a headless host that lets a test look at the screen whenever the
// program waits, drawing of small well fixtures from rows of text, and a fixture for the hazards
// that work on the well's pixels.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "platform/console_services.h"
#include "hosts/headless/headless_host.h"
#include "platform/tone_change.h"
#include "playfield/cell_geometry.h"
#include "tests/temp_dir.h"

namespace morvex::testing {

// Calls onWait each time the program starts to wait (a delay, a tick pass or a key read), with
// everything drawn before the wait in place.
class ObservingHost : public HeadlessHost {
  public:
    std::function<void()> onWait;

    void waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) override {
        if (onWait) onWait();
        HeadlessHost::waitUntil(deadlineUs, wakeOnKey, keys);
    }
};

// A row of the well from the top (row 0), and its cells from the left: '.' empty, '1'..'7' a cell
// of that fill colour with a bottom edge line in the colour + 8, 'o' such a cell whose top-left
// pixel alone is black (it counts as empty), 'x' a black cell whose top-left pixel alone has
// colour 7 (it counts as occupied).
using WellRows = std::vector<std::pair<int, std::string>>;

inline void drawWellCell(ScreenServices& screen, int x, int y, int w, int h, char c) {
    if (c == '.') return;
    if (c == 'x') {
        screen.writePixel(x, y, 7);
        return;
    }
    const int fill = c == 'o' ? 6 : c - '0';
    screen.setFillColour(fill);
    screen.fillBar(x, y, x + w - 1, y + h - 1);
    screen.setDrawColour(fill + 8);
    screen.drawLine(x + 1, y + h - 1, x + w - 1, y + h - 1);
    if (c == 'o') screen.writePixel(x, y, 0);
}

// Draws the rows on the active page with the program's cell geometry.
inline void drawWellRows(Program& program, const WellRows& rows) {
    const int w = program.cellGeometry.cellWidth;
    const int h = program.cellGeometry.cellHeight;
    for (const auto& [row, cells] : rows)
        for (size_t col = 0; col < cells.size(); ++col)
            drawWellCell(program.screen, 230 + static_cast<int>(col) * w, row * h, w, h,
                         cells[col]);
}

// The first pixel of the well where pages 0 and 1 differ, as "x,y: a vs b"; empty when none.
inline std::string firstWellDifference(const ScreenServices& screen) {
    for (int y = 0; y < 350; ++y)
        for (int x = 230; x <= 409; ++x)
            if (screen.pixelOf(0, x, y) != screen.pixelOf(1, x, y))
                return std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(screen.pixelOf(0, x, y)) + " vs " +
                       std::to_string(screen.pixelOf(1, x, y));
    return "";
}

// The pixels of a rectangle of a page, row by row.
inline std::vector<uint8_t> pixelsOf(const ScreenServices& screen, int page, const Rect& r) {
    std::vector<uint8_t> out;
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x)
            out.push_back(static_cast<uint8_t>(screen.pixelOf(page, x, y)));
    return out;
}

// How a bar must look with text written into it: drawn on page 1 (left as the well's spare page)
// with the default font in white; page 0 stays the active page.
inline std::vector<uint8_t> barWithText(ScreenServices& screen, const Rect& bar, int size, int x,
                                        int y, HorizontalJustify h, VerticalJustify v,
                                        const std::string& text) {
    screen.setActivePage(1);
    screen.setFillColour(0);
    screen.fillBar(bar.x1, bar.y1, bar.x2, bar.y2);
    screen.setTextStyle(Font::Default, size);
    screen.setTextJustify(h, v);
    screen.setDrawColour(15);
    screen.drawText(x, y, text);
    screen.setActivePage(0);
    return pixelsOf(screen, 1, bar);
}

// A program with graphics open, the well empty and a board shape's cell size, for the hazards
// that read and draw the well's pixels. mirror is a console seeded like the program's, so it
// foretells every random draw the program will make.
struct HazardFixture {
    TempDir dir;
    HeadlessHost host;
    Program program{host, dir.path()};
    ConsoleServices mirror{host, dir.path()};

    HazardFixture() { program.screen.openGraphics(); }

    void seed(uint32_t s) {
        host.setSeed(s);
        program.console.randomize();
        mirror.randomize();
    }
    void useShape(int16_t cellWidth, int16_t cellHeight) {
        program.cellGeometry = {cellWidth, cellHeight};
    }
    int rows() const { return kWellHeight / program.cellGeometry.cellHeight; }
    int columns() const { return kWellWidth / program.cellGeometry.cellWidth; }
    int cellX(int column) const { return kWellLeft + column * program.cellGeometry.cellWidth; }
    int cellY(int row) const { return row * program.cellGeometry.cellHeight; }
    void fillCell(int column, int row, int colour) {
        program.screen.setFillColour(colour);
        program.screen.fillBar(cellX(column), cellY(row),
                               cellX(column) + program.cellGeometry.cellWidth - 1,
                               cellY(row) + program.cellGeometry.cellHeight - 1);
    }
    int pixel(int x, int y) const { return program.screen.pixelOf(0, x, y); }
};

inline int countTones(const std::vector<ToneChange>& log, int hz) {
    int n = 0;
    for (const ToneChange& t : log) n += t.hz == hz ? 1 : 0;
    return n;
}

inline int countSoundingTones(const std::vector<ToneChange>& log) {
    int n = 0;
    for (const ToneChange& t : log) n += t.hz != 0 ? 1 : 0;
    return n;
}

}  // namespace morvex::testing
