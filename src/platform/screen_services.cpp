// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/screen_services.h"

#include <algorithm>
#include <cstdlib>

#include "platform/host.h"
#include "platform/program_exit.h"

namespace morvex {

// Draws bars, lines, pixels, images and text into two in-memory pages of one byte per pixel, and
// records which parts of the visible page have changed. Drawing goes to the active page;
// markChanged adds to the record only while that page is also the visual one, and
// takeVisualChanges hands the record over and empties it. openGraphics resets the pages, colours
// and text style and has to succeed before a page is chosen or cleared or an image size is asked
// for, since these end the program through requireGraphics otherwise.
ScreenServices::ScreenServices(Host& host) : host_(host) {
    for (auto& p : pages_) p.assign(kWidth * kHeight, 0);
}

// The pages, colours and style are reset even when the display fails to open; the reason is kept
// for requireGraphics to print later.
bool ScreenServices::openGraphics() {
    std::string reason;
    open_ = host_.openDisplay(reason);
    openFailure_ = open_ ? std::string() : reason;
    activePage_ = 0;
    visualPage_ = 0;
    for (auto& p : pages_) std::fill(p.begin(), p.end(), 0);
    fillColour_ = 15;
    drawColour_ = 15;
    textStyle_ = TextStyle{};
    markAllChanged();
    return open_;
}

void ScreenServices::closeGraphics() {
    if (open_) host_.closeDisplay();
    open_ = false;
}

// Like the old graphics libraries, an operation without an open mode stops the program with
// a message of its own, still in text mode.
void ScreenServices::requireGraphics() const {
    if (open_) return;
    std::string message = "Graphics not initialised";
    // The reason is empty when openGraphics was never called, or when it succeeded and the display
    // was closed since.
    if (!openFailure_.empty()) message += ": " + openFailure_;
    message += "\r\n";
    host_.writeOutput(message);
    throw ProgramExit{1};
}

void ScreenServices::setActivePage(int page) {
    requireGraphics();
    // The mask keeps the index within the two pages: 2 selects page 0 and 3 selects page 1.
    activePage_ = page & 1;
}

void ScreenServices::setVisualPage(int page) {
    requireGraphics();
    // A switch can alter every pixel on view, so it marks the whole page; choosing the page
    // already shown marks nothing.
    if ((page & 1) != visualPage_) {
        visualPage_ = page & 1;
        markAllChanged();
    }
}

void ScreenServices::clearPage() {
    requireGraphics();
    std::fill(pages_[activePage_].begin(), pages_[activePage_].end(), 0);
    markChanged(0, 0, kWidth - 1, kHeight - 1);
}

void ScreenServices::markChanged(int x1, int y1, int x2, int y2) {
    // Changes to the hidden page need no record, because setVisualPage marks everything when that
    // page comes into view.
    if (activePage_ != visualPage_) return;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, kWidth - 1);
    y2 = std::min(y2, kHeight - 1);
    visualChanges_.add({x1, y1, x2, y2});
}

// The whole page: what was marked before lies within it.
void ScreenServices::markAllChanged() {
    visualChanges_.clear();
    visualChanges_.add({0, 0, kWidth - 1, kHeight - 1});
}

ChangedAreas ScreenServices::takeVisualChanges() {
    ChangedAreas taken = visualChanges_;
    visualChanges_.clear();
    return taken;
}

// Marks no change itself: fillBar and drawLine mark the box of the whole shape once.
void ScreenServices::hline(int x1, int x2, int y, uint8_t colour) {
    if (y < 0 || y >= kHeight) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, kWidth - 1);
    // A span wholly off one side has crossed ends after clipping: 650..660 becomes 650..639, which
    // std::fill must not be given.
    if (x1 > x2) return;
    uint8_t* row = pages_[activePage_].data() + y * kWidth;
    std::fill(row + x1, row + x2 + 1, colour);
}

void ScreenServices::fillBar(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Rows are clipped here and columns in hline, so a bar far taller than the page costs no extra
    // passes.
    for (int y = std::max(y1, 0); y <= std::min(y2, kHeight - 1); ++y)
        hline(x1, x2, y, static_cast<uint8_t>(fillColour_));
    markChanged(x1, y1, x2, y2);
}

void ScreenServices::drawLine(int x1, int y1, int x2, int y2) {
    const auto colour = static_cast<uint8_t>(drawColour_);
    if (y1 == y2) {
        hline(x1, x2, y1, colour);
    } else {
        // Bresenham: one pixel wide, both ends included, the same pixels whichever end comes first.
        if (std::abs(y2 - y1) > std::abs(x2 - x1) ? y1 > y2 : x1 > x2) {
            // The line now runs upwards in value along its longer axis, so both orders of the ends
            // take one path: 37,100 to 10,10 is walked from 10,10.
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
        // dy is held negative, so err starts as the difference of the two distances.
        const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
        int err = dx + dy;
        int x = x1, y = y1;
        for (;;) {
            plot(x, y, colour);
            if (x == x2 && y == y2) break;
            // Both tests use the error from before either step, so one pass can move diagonally.
            // From 0,0 to 3,1, dx is 3, dy is -1 and err starts at 2; the pixels are 0,0 then 1,0
            // then 2,1 then 3,1.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
    markChanged(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

void ScreenServices::drawRectangle(int x1, int y1, int x2, int y2) {
    drawLine(x1, y1, x2, y1);
    drawLine(x2, y1, x2, y2);
    drawLine(x2, y2, x1, y2);
    drawLine(x1, y2, x1, y1);
}

int ScreenServices::readPixel(int x, int y) const {
    // Counted before the range check, so reads off the page count too.
    ++readPixelCount_;
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
    return pages_[activePage_][y * kWidth + x];
}

void ScreenServices::writePixel(int x, int y, int colour) {
    plot(x, y, static_cast<uint8_t>(colour & 15));
    markChanged(x, y, x, y);
}

int ScreenServices::imageSize(int x1, int y1, int x2, int y2) {
    requireGraphics();
    const int w = std::abs(x2 - x1) + 1;
    const int h = std::abs(y2 - y1) + 1;
    // Four bytes hold the width and height; 0,0 to 60,18 takes 4 + 61 * 19 = 1163 bytes.
    return 4 + w * h;
}

// Pixels off the screen are saved as colour 0.
void ScreenServices::saveImage(int x1, int y1, int x2, int y2, ImageBuffer& buffer) const {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    const size_t needed = 4 + static_cast<size_t>(w) * h;
    // The buffer only grows, so a large one can be used again for smaller regions; the header
    // tells restoreImage how many pixels count.
    if (buffer.size() < needed) buffer.resize(needed);
    // Low byte first: a width of 300 is stored as 44, 1.
    buffer[0] = static_cast<uint8_t>(w & 0xFF);
    buffer[1] = static_cast<uint8_t>(w >> 8);
    buffer[2] = static_cast<uint8_t>(h & 0xFF);
    buffer[3] = static_cast<uint8_t>(h >> 8);
    uint8_t* out = buffer.data() + 4;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) *out++ = static_cast<uint8_t>(readPixel(x, y));
}

void ScreenServices::restoreImage(int x, int y, const ImageBuffer& buffer, PutMode mode) {
    if (buffer.size() < 4) return;
    const int w = buffer[0] | (buffer[1] << 8);
    const int h = buffer[2] | (buffer[3] << 8);
    // A buffer shorter than its header claims draws nothing.
    if (buffer.size() < 4 + static_cast<size_t>(w) * h) return;
    const uint8_t* in = buffer.data() + 4;
    uint8_t* page = pages_[activePage_].data();
    for (int row = 0; row < h; ++row) {
        const int py = y + row;
        for (int col = 0; col < w; ++col) {
            const int px = x + col;
            const uint8_t c = in[row * w + col];
            // The source index comes from row and col, so skipping a clipped pixel does not shift
            // the others.
            if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
            uint8_t& dst = page[py * kWidth + px];
            // Xor with the same image twice gives back the old pixel.
            dst = mode == PutMode::Copy ? c : static_cast<uint8_t>((dst ^ c) & 15);
        }
    }
    markChanged(x, y, x + w - 1, y + h - 1);
}

void ScreenServices::setTextStyle(Font font, int size) {
    textStyle_.font = font;
    textStyle_.size = size;
    // Drops any user scale, so setUserCharSize has to come after this call.
    textStyle_.userMx = textStyle_.userDx = textStyle_.userMy = textStyle_.userDy = 1;
}

void ScreenServices::setUserCharSize(int mx, int dx, int my, int dy) {
    textStyle_.userMx = mx;
    // A divisor of zero or less becomes 1, so the scale is never a division by zero.
    textStyle_.userDx = dx > 0 ? dx : 1;
    textStyle_.userMy = my;
    textStyle_.userDy = dy > 0 ? dy : 1;
}

void ScreenServices::setTextJustify(HorizontalJustify h, VerticalJustify v) {
    textStyle_.horizontal = h;
    textStyle_.vertical = v;
}

// Nested so that it can reach the screen's private plot, markChanged and draw colour. Its plot
// marks no change and leaves that to covered, while line marks its own box through drawLine.
class ScreenServices::PageInk final : public TextInk {
  public:
    explicit PageInk(ScreenServices& screen) : screen_(screen) {}
    void plot(int x, int y) override {
        screen_.plot(x, y, static_cast<uint8_t>(screen_.drawColour_));
    }
    void line(int x1, int y1, int x2, int y2) override { screen_.drawLine(x1, y1, x2, y2); }
    void covered(int x1, int y1, int x2, int y2) override { screen_.markChanged(x1, y1, x2, y2); }

  private:
    ScreenServices& screen_;
};

void ScreenServices::drawText(int x, int y, std::string_view text) {
    PageInk ink(*this);
    drawTextInk(textStyle_, x, y, text, ink);
}

int ScreenServices::textWidth(std::string_view text) const {
    return textWidthPx(textStyle_, text);
}

int ScreenServices::textHeight() const {
    return textHeightPx(textStyle_);
}

}  // namespace morvex
