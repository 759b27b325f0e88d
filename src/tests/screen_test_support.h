// SPDX-License-Identifier: GPL-2.0-or-later
// Test support for the screens: reference text drawn on a blank screen of its own, and the
// whole program run headless through script lines.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/program.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/sim_runner.h"
#include "tests/temp_dir.h"

namespace morvex::testing {

// A screen of its own on which the expected look of a text is drawn, to compare pixel by pixel
// with what a screen drew.
class ReferenceScreen {
  public:
    ReferenceScreen() { screen.openGraphics(); }

    void clear() {
        screen.setActivePage(0);
        screen.clearPage();
    }
    // The texts that follow are drawn in colour c (white until then).
    ReferenceScreen& colour(int c) {
        colour_ = c;
        return *this;
    }
    // The texts that follow are drawn at a user size of mx/dx of their style's width and my/dy
    // of its height (setUserCharSize), until unscaled.
    ReferenceScreen& scaled(int mx, int dx, int my, int dy) {
        scale_ = std::array<int, 4>{mx, dx, my, dy};
        return *this;
    }
    ReferenceScreen& unscaled() {
        scale_.reset();
        return *this;
    }
    // Draws text on page 0, over what is there, in the given style.
    ReferenceScreen& text(Font font, int size, HorizontalJustify h, VerticalJustify v, int x, int y,
                          std::string_view s) {
        screen.setTextStyle(font, size);
        if (scale_) screen.setUserCharSize((*scale_)[0], (*scale_)[1], (*scale_)[2], (*scale_)[3]);
        screen.setTextJustify(h, v);
        screen.setDrawColour(colour_);
        screen.drawText(x, y, s);
        return *this;
    }
    bool lit(int x, int y) const { return screen.pixelOf(0, x, y) != 0; }
    int litCount() const {
        int n = 0;
        for (int y = 0; y < ScreenServices::kHeight; ++y)
            for (int x = 0; x < ScreenServices::kWidth; ++x) n += lit(x, y);
        return n;
    }

    HeadlessHost host;
    ScreenServices screen{host};

  private:
    int colour_ = 15;
    std::optional<std::array<int, 4>> scale_;
};

// The table as the high-score file holds it, byte for byte.
inline std::string tableBytes(const HighScoreTable& table) {
    std::string bytes;
    for (const HighScoreEntry& e : table.entries) {
        bytes.append(reinterpret_cast<const char*>(e.name.data()), e.name.size());
        bytes += std::to_string(e.score) + "\r\n" + std::to_string(e.lines) + "\r\n";
    }
    return bytes;
}

// The pixels of a page that differ from the reference's page 0 in an inclusive rectangle.
inline int pixelsDiffering(const ScreenServices& screen, int page, const ReferenceScreen& ref,
                           int x1 = 0, int y1 = 0, int x2 = ScreenServices::kWidth - 1,
                           int y2 = ScreenServices::kHeight - 1) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += screen.pixelOf(page, x, y) != ref.screen.pixelOf(0, x, y);
    return n;
}

// Counts the pixels of a colour in an inclusive rectangle of a page.
inline int countColour(const ScreenServices& screen, int page, int x1, int y1, int x2, int y2,
                       int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += screen.pixelOf(page, x, y) == colour;
    return n;
}

// The whole program on the headless host, stepped by script lines. A frame of the options
// screen is 13 ms of the program clock.
class SimSession {
  public:
    explicit SimSession(const TempDir& dir, uint32_t seed = 1)
        : runner_(std::make_unique<SimRunner>(SimOptions{dir.path(), seed, false})) {}

    void line(const std::string& text) {
        std::string error;
        ASSERT_TRUE(runner_->executeLine(text, error)) << text << ": " << error;
    }
    void key(const std::string& names) { line("key " + names); }
    void waitMs(int ms) { line("wait " + std::to_string(ms)); }
    void frames(int n) { waitMs(13 * n); }

    Program& program() { return runner_->program(); }
    const ScreenServices& screen() { return runner_->program().screen; }
    HeadlessHost& host() { return runner_->host(); }
    bool exited() const { return runner_->exited(); }

  private:
    std::unique_ptr<SimRunner> runner_;
};

}  // namespace morvex::testing
