// SPDX-License-Identifier: GPL-2.0-or-later
// Each screen has a colour in a place where no other screen puts it: the options labels, the
// well's walls, the banner's white panel, and the titles of the screens on page 1.
#include "screen_kind.h"

#include "platform/palette.h"
#include "platform/screen_services.h"

namespace morvex::bot {

namespace {

bool anyPixel(const ScreenServices& screen, int page, int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (screen.pixelOf(page, x, y) == colour) return true;
    return false;
}

}  // namespace

const char* nameOf(ScreenKind kind) {
    switch (kind) {
        case ScreenKind::Options:
            return "options";
        case ScreenKind::Game:
            return "game";
        case ScreenKind::GameOver:
            return "game over";
        case ScreenKind::HighScores:
            return "high scores";
        case ScreenKind::HighScorePrompt:
            return "high-score prompt";
        case ScreenKind::KeyBindings:
            return "key bindings";
        case ScreenKind::Other:
            return "other";
    }
    return "?";
}

ScreenKind screenShown(const ScreenServices& screen) {
    const int page = screen.visualPage();
    if (page == 0) {
        // The banner's panel is white with a black frame; left of the well nothing else is white.
        if (screen.pixelOf(0, 215, 155) == kBlack && screen.pixelOf(0, 216, 156) == kWhite &&
            screen.pixelOf(0, 429, 189) == kWhite)
            return ScreenKind::GameOver;
        // "Display next piece:" lies where the game has only its score panel.
        if (anyPixel(screen, 0, 50, 95, 200, 102, kLightRed)) return ScreenKind::Options;
        if (screen.pixelOf(0, 229, 349) == kLightBlue && screen.pixelOf(0, 410, 349) == kLightBlue)
            return ScreenKind::Game;
        return ScreenKind::Other;
    }
    if (anyPixel(screen, 1, 200, 5, 440, 35, kLightGreen)) {
        if (anyPixel(screen, 1, 236, 330, 404, 340, kBrown)) return ScreenKind::HighScorePrompt;
        return ScreenKind::HighScores;
    }
    if (anyPixel(screen, 1, 200, 5, 440, 35, kYellow)) return ScreenKind::KeyBindings;
    return ScreenKind::Other;
}

}  // namespace morvex::bot
