// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/screen_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/palette.h"

namespace morvex {
namespace {

// Checks the drawing operations by the pixels they leave in the two pages, on a screen backed by a
// headless host. The fixture opens graphics before each test; the tests then draw and compare
// single pixels, a count and bounding box of the ink, or a copy of the whole page with what
// geometry predicts. Colour 0 counts as no ink, so shapes are drawn in other colours and the page
// is cleared between cases. Colours and the active page carry over from step to step within a
// test.
constexpr int kW = ScreenServices::kWidth;
constexpr int kH = ScreenServices::kHeight;

struct ScreenServicesOps : ::testing::Test {
    HeadlessHost host;
    // Declared after host, since members are built in order and the screen keeps a reference to
    // the host.
    ScreenServices screen{host};

    void SetUp() override { screen.openGraphics(); }

    // A copy, because page() points at live memory that the next drawing changes. Comparing whole
    // copies also catches a stray pixel far from the shape.
    std::vector<uint8_t> copyOf(int page) const {
        return std::vector<uint8_t>(screen.page(page), screen.page(page) + kW * kH);
    }

    // Bounding box and count of the pixels of page p that are not colour 0.
    Rect inkBox(int p, int* count = nullptr) const {
        // Starts inside out, so the first pixel found sets all four sides; a page without ink
        // leaves x1 greater than x2.
        Rect box{kW, kH, -1, -1};
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (screen.pixelOf(p, x, y) == 0) continue;
                ++n;
                box = {std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x),
                       std::max(box.y2, y)};
            }
        if (count) *count = n;
        return box;
    }

    // A pattern of all sixteen colours over a region, different in every pixel's neighbourhood.
    void paintPattern(int x1, int y1, int x2, int y2) {
        // The colour depends on position alone, so a test can work it out again: at 3,2 it is 21 +
        // 6 + 6 = 33, and 33 & 15 is 1.
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) screen.writePixel(x, y, (x * 7 + y * 3 + x * y) & 15);
    }
};

struct ClipCase {
    const char* what;
    std::function<void(ScreenServices&)> draw;
    Rect box;  // of what stays on the screen
    // Distinct pixels left on the page; one drawn twice, such as a rectangle's corner, counts
    // once.
    int pixels;
};

TEST_F(ScreenServicesOps, DrawingIsClippedAtEveryEdge) {
    ImageBuffer block;  // 4 x 3 pixels of colour 5
    screen.setFillColour(kMagenta);
    screen.fillBar(0, 0, 3, 2);
    screen.saveImage(0, 0, 3, 2, block);
    screen.clearPage();

    // Counts are what survives clipping. "bar left" keeps columns 0..3 of rows 10..12, so 4 * 3 =
    // 12. "rectangle top left" keeps only its right and bottom sides, 6 + 6 less the shared
    // corner, so 11. "image left top" loses two columns and one row of the 4 x 3 block, which
    // leaves 2 * 2 = 4.
    const ClipCase cases[] = {
        {"bar left", [](ScreenServices& s) { s.fillBar(-5, 10, 3, 12); }, {0, 10, 3, 12}, 12},
        {"bar right",
         [](ScreenServices& s) { s.fillBar(636, 10, 645, 12); },
         {636, 10, 639, 12},
         12},
        {"bar top", [](ScreenServices& s) { s.fillBar(10, -3, 12, 1); }, {10, 0, 12, 1}, 6},
        {"bar bottom",
         [](ScreenServices& s) { s.fillBar(10, 348, 12, 360); },
         {10, 348, 12, 349},
         6},
        {"bar around all",
         [](ScreenServices& s) { s.fillBar(-9, -9, 700, 400); },
         {0, 0, 639, 349},
         kW * kH},
        {"line left", [](ScreenServices& s) { s.drawLine(-10, 5, 5, 5); }, {0, 5, 5, 5}, 6},
        {"line right", [](ScreenServices& s) { s.drawLine(630, 5, 650, 5); }, {630, 5, 639, 5}, 10},
        {"line top", [](ScreenServices& s) { s.drawLine(5, -10, 5, 5); }, {5, 0, 5, 5}, 6},
        {"line bottom",
         [](ScreenServices& s) { s.drawLine(5, 340, 5, 400); },
         {5, 340, 5, 349},
         10},
        {"diagonal through a corner",
         [](ScreenServices& s) { s.drawLine(-10, -10, 10, 10); },
         {0, 0, 10, 10},
         11},
        {"rectangle top left",
         [](ScreenServices& s) { s.drawRectangle(-5, -5, 5, 5); },
         {0, 0, 5, 5},
         11},
        {"rectangle bottom right",
         [](ScreenServices& s) { s.drawRectangle(635, 345, 645, 355); },
         {635, 345, 639, 349},
         9},
        {"pixels just off",
         [](ScreenServices& s) {
             s.writePixel(-1, 0, 15);
             // Without a check on x this would land at index 640, which is pixel 0,1 in the next
             // row.
             s.writePixel(640, 0, 15);
             s.writePixel(0, -1, 15);
             s.writePixel(0, 350, 15);
             s.writePixel(639, 349, 15);
         },
         {639, 349, 639, 349},
         1},
        {"image left top",
         [&](ScreenServices& s) { s.restoreImage(-2, -1, block, PutMode::Copy); },
         {0, 0, 1, 1},
         4},
        {"image right bottom",
         [&](ScreenServices& s) { s.restoreImage(638, 348, block, PutMode::Xor); },
         {638, 348, 639, 349},
         4},
        {"image right top",
         [&](ScreenServices& s) { s.restoreImage(637, -2, block, PutMode::Copy); },
         {637, 0, 639, 0},
         3},
    };
    for (const ClipCase& c : cases) {
        // Ink left from the case before would widen the box and raise the count.
        screen.clearPage();
        screen.setFillColour(kYellow);
        screen.setDrawColour(kLightCyan);
        c.draw(screen);
        int count = 0;
        const Rect box = inkBox(0, &count);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(box.x1, c.box.x1);
        EXPECT_EQ(box.y1, c.box.y1);
        EXPECT_EQ(box.x2, c.box.x2);
        EXPECT_EQ(box.y2, c.box.y2);
        EXPECT_EQ(count, c.pixels);
    }
}

TEST_F(ScreenServicesOps, CornersMayComeInEitherOrder) {
    struct Corners {
        int x1, y1, x2, y2;
    };
    // The other three ways to name the box 10,20 to 30,25 by two opposite corners.
    const Corners orders[] = {{30, 25, 10, 20}, {30, 20, 10, 25}, {10, 25, 30, 20}};
    for (const bool outline : {false, true}) {
        screen.setActivePage(0);
        screen.clearPage();
        screen.setFillColour(kGreen);
        screen.setDrawColour(kGreen);
        // Drawn with its corners in order first, as the reference for the other orders.
        outline ? screen.drawRectangle(10, 20, 30, 25) : screen.fillBar(10, 20, 30, 25);
        const std::vector<uint8_t> expected = copyOf(0);
        int count = 0;
        inkBox(0, &count);
        // The outline has two sides of 21 pixels and two of 4, as the corners belong to the long
        // sides: 50 in all. The bar has 21 * 6 = 126.
        EXPECT_EQ(count, outline ? 2 * 21 + 2 * 4 : 21 * 6);
        for (const Corners& c : orders) {
            screen.clearPage();
            outline ? screen.drawRectangle(c.x1, c.y1, c.x2, c.y2)
                    : screen.fillBar(c.x1, c.y1, c.x2, c.y2);
            EXPECT_EQ(copyOf(0), expected)
                << (outline ? "rectangle " : "bar ") << c.x1 << "," << c.y1;
        }
    }
}

// A one-pixel line has one pixel per step along its longer axis, both ends included, and the
// same pixels whichever end it is drawn from.
TEST_F(ScreenServicesOps, LinesAreTheSameFromEitherEnd) {
    struct Line {
        int x1, y1, x2, y2;
    };
    // Shallow and steep slopes, rising and falling, an exact diagonal, lines with a single
    // sideways step, a single point, and a vertical and a horizontal drawn backwards.
    const Line lines[] = {
        {10, 10, 100, 37}, {10, 10, 37, 100}, {100, 10, 10, 37}, {10, 100, 37, 10},
        {0, 0, 639, 349},  {5, 5, 55, 55},    {5, 55, 55, 5},    {20, 20, 21, 300},
        {20, 20, 300, 21}, {7, 7, 7, 7},      {50, 60, 50, 10},  {300, 9, 20, 9},
    };
    screen.setDrawColour(kWhite);
    for (const Line& l : lines) {
        SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2);
        screen.clearPage();
        screen.drawLine(l.x1, l.y1, l.x2, l.y2);
        const std::vector<uint8_t> forwards = copyOf(0);
        int count = 0;
        const Rect box = inkBox(0, &count);
        // For 10,10 to 100,37 this is 90 + 1 = 91, and for the single point 7,7 it is 1.
        EXPECT_EQ(count, std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1);
        EXPECT_EQ(box.x1, std::min(l.x1, l.x2));
        EXPECT_EQ(box.y2, std::max(l.y1, l.y2));
        EXPECT_EQ(screen.readPixel(l.x1, l.y1), kWhite);
        EXPECT_EQ(screen.readPixel(l.x2, l.y2), kWhite);
        screen.clearPage();
        screen.drawLine(l.x2, l.y2, l.x1, l.y1);
        // Equal counts would not be enough: a step rounded the other way moves a pixel without
        // changing their number.
        EXPECT_EQ(copyOf(0), forwards);
    }
}

TEST_F(ScreenServicesOps, XorRestoreTwiceLeavesThePageAsItWas) {
    paintPattern(0, 0, 99, 59);
    ImageBuffer image;
    screen.saveImage(10, 5, 70, 23, image);
    // Offset 3,4 within the image: 13,9 in the source, and 33,24 where the image will be put.
    const int saved = screen.readPixel(10 + 3, 5 + 4);
    const int under = screen.readPixel(30 + 3, 20 + 4);
    const std::vector<uint8_t> before = copyOf(0);

    screen.restoreImage(30, 20, image, PutMode::Xor);
    EXPECT_EQ(screen.readPixel(33, 24), saved ^ under);
    // Without this, a restore that drew nothing would pass the final check as well.
    EXPECT_NE(copyOf(0), before);
    screen.restoreImage(30, 20, image, PutMode::Xor);
    EXPECT_EQ(copyOf(0), before);
}

TEST_F(ScreenServicesOps, CopyRestoreReplacesTheRegionOnly) {
    paintPattern(0, 0, 60, 18);
    ImageBuffer image;
    screen.saveImage(0, 0, 60, 18, image);
    screen.setFillColour(kLightRed);
    // Covers the source as well, so the pattern found later can only have come from the image.
    screen.fillBar(0, 0, 639, 349);
    screen.restoreImage(200, 100, image, PutMode::Copy);
    // The window reaches past the restored region, 200..260 by 100..118, on all four sides, so
    // pixels written outside it show up.
    for (int y = 95; y < 125; ++y)
        for (int x = 195; x < 265; ++x) {
            const bool inside = x >= 200 && x <= 260 && y >= 100 && y <= 118;
            const int want =
                inside ? ((x - 200) * 7 + (y - 100) * 3 + (x - 200) * (y - 100)) & 15 : kLightRed;
            // ASSERT stops at the first wrong pixel instead of reporting up to 30 * 70 = 2100 of
            // them.
            ASSERT_EQ(screen.readPixel(x, y), want) << x << "," << y;
        }
}

TEST_F(ScreenServicesOps, ImageSizeIsWhatSaveImageNeeds) {
    struct Region {
        int x1, y1, x2, y2;
    };
    // Includes corners given in reverse and a single pixel, which needs 4 + 1 = 5 bytes.
    const Region regions[] = {
        {230, 0, 409, 39}, {0, 0, 60, 18}, {60, 18, 0, 0}, {0, 300, 118, 326}, {5, 5, 5, 5}};
    for (const Region& r : regions) {
        const int size = screen.imageSize(r.x1, r.y1, r.x2, r.y2);
        ImageBuffer buffer(size, 0xAA);
        screen.saveImage(r.x1, r.y1, r.x2, r.y2, buffer);
        // saveImage enlarges a buffer that is too small, so an unchanged size shows that imageSize
        // asked for enough.
        EXPECT_EQ(static_cast<int>(buffer.size()), size) << r.x1 << "," << r.y1;
        EXPECT_GE(size, (std::abs(r.x2 - r.x1) + 1) * (std::abs(r.y2 - r.y1) + 1));
    }
    // The largest region any screen saves fits the one buffer made at start-up.
    ImageBuffer startUp(screen.imageSize(230, 0, 409, 39), 0);
    // Needs 4 + 119 * 27 = 3217 bytes of the 4 + 180 * 40 = 7204 there, so the buffer must keep
    // its size.
    screen.saveImage(0, 300, 118, 326, startUp);
    EXPECT_EQ(startUp.size(), static_cast<size_t>(screen.imageSize(230, 0, 409, 39)));
}

TEST_F(ScreenServicesOps, PagesAreIndependent) {
    screen.setActivePage(1);
    screen.setFillColour(kBlue);
    screen.fillBar(10, 10, 20, 20);
    screen.setDrawColour(kRed);
    screen.drawLine(0, 100, 639, 100);
    screen.writePixel(5, 5, kCyan);
    // readPixel looks at the active page, which is still page 1 here.
    EXPECT_EQ(screen.readPixel(15, 15), kBlue);
    EXPECT_EQ(screen.readPixel(5, 5), kCyan);
    int onPage0 = 0;
    inkBox(0, &onPage0);
    EXPECT_EQ(onPage0, 0);

    screen.setActivePage(0);
    EXPECT_EQ(screen.readPixel(15, 15), 0);
    EXPECT_EQ(screen.readPixel(300, 100), 0);
    ImageBuffer image;
    screen.saveImage(10, 10, 20, 20, image);  // from page 0: all black
    screen.setActivePage(1);
    // Copy writes colour 0 like any other, so the black image wipes the blue bar.
    screen.restoreImage(10, 10, image, PutMode::Copy);
    EXPECT_EQ(screen.readPixel(15, 15), 0);
    // The red line at row 100 lies outside the restored region and has to stay.
    EXPECT_EQ(screen.pixelOf(1, 300, 100), kRed);
}

TEST_F(ScreenServicesOps, ClearPageClearsTheActivePageOnly) {
    for (int p : {0, 1}) {
        screen.setActivePage(p);
        // Both pages are filled first, so clearing the wrong one, or both, would be noticed.
        paintPattern(0, 0, 639, 349);
    }
    const std::vector<uint8_t> page0 = copyOf(0);
    screen.setActivePage(1);
    screen.clearPage();
    // Starts at -1, so a 0 can only have come from inkBox.
    int left = -1;
    inkBox(1, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(copyOf(0), page0);
}

}  // namespace
}  // namespace morvex
