// SPDX-License-Identifier: GPL-2.0-or-later
// Screen services: a host-free two-page 640x350 framebuffer of colour indices 0..15 with the
// drawing operations of every screen: bars, lines, outlines, pixels, saved images and text.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/changed_areas.h"
#include "platform/text_drawing.h"

namespace morvex {

class Host;

enum class PutMode : uint8_t { Copy, Xor };

// A saved screen region: its width and height, then one colour index per pixel, row by row.
using ImageBuffer = std::vector<uint8_t>;

class ScreenServices {
  public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 350;
    static constexpr int kPageCount = 2;

    explicit ScreenServices(Host& host);

    // Mode: opening can fail quietly; the first screen operation afterwards then stops the program.
    bool openGraphics();
    void closeGraphics();
    bool graphicsOpen() const { return open_; }

    void setActivePage(int page);
    void setVisualPage(int page);
    int activePage() const { return activePage_; }
    int visualPage() const { return visualPage_; }
    void clearPage();

    void setFillColour(int colour) { fillColour_ = colour & 15; }
    void setDrawColour(int colour) { drawColour_ = colour & 15; }
    int fillColour() const { return fillColour_; }
    int drawColour() const { return drawColour_; }

    void fillBar(int x1, int y1, int x2, int y2);
    void drawLine(int x1, int y1, int x2, int y2);
    void drawRectangle(int x1, int y1, int x2, int y2);
    int readPixel(int x, int y) const;
    // Every readPixel so far (saveImage's included), so tests can tell how many pixels a
    // question of occupancy looked at.
    long readPixelCount() const { return readPixelCount_; }
    void writePixel(int x, int y, int colour);

    int imageSize(int x1, int y1, int x2, int y2);
    void saveImage(int x1, int y1, int x2, int y2, ImageBuffer& buffer) const;
    void restoreImage(int x, int y, const ImageBuffer& buffer, PutMode mode);

    void setTextStyle(Font font, int size);
    // Scales the stroked font by mx/dx in width and my/dy in height, in its compact face for
    // lines 24 pixels apart, until the next setTextStyle.
    void setUserCharSize(int mx, int dx, int my, int dy);
    void setTextJustify(HorizontalJustify h, VerticalJustify v);
    // Draws the glyph pixels of text (bytes in code page 437) in the draw colour.
    void drawText(int x, int y, std::string_view text);
    // The box that drawText of text would cover, before justification: width and height.
    int textWidth(std::string_view text) const;
    int textHeight() const;

    Font font() const { return textStyle_.font; }
    int textSize() const { return textStyle_.size; }
    HorizontalJustify horizontalJustify() const { return textStyle_.horizontal; }
    VerticalJustify verticalJustify() const { return textStyle_.vertical; }

    // Read access for hosts, snapshots and tests.
    const uint8_t* page(int p) const { return pages_[p & 1].data(); }
    int pixelOf(int page, int x, int y) const { return pages_[page & 1][y * kWidth + x]; }
    // The part of the visual page changed since the last call; empty when nothing changed.
    ChangedAreas takeVisualChanges();

  private:
    void requireGraphics() const;
    void markAllChanged();
    void plot(int x, int y, uint8_t colour) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
        pages_[activePage_][y * kWidth + x] = colour;
    }
    void hline(int x1, int x2, int y, uint8_t colour);
    void markChanged(int x1, int y1, int x2, int y2);
    // Text's ink on the active page in the draw colour.
    class PageInk;

    Host& host_;
    bool open_ = false;
    std::string openFailure_;
    std::array<std::vector<uint8_t>, kPageCount> pages_;
    int activePage_ = 0;
    int visualPage_ = 0;
    int fillColour_ = 15;
    int drawColour_ = 15;
    TextStyle textStyle_;
    ChangedAreas visualChanges_;
    mutable long readPixelCount_ = 0;
};

}  // namespace morvex
