// SPDX-License-Identifier: GPL-2.0-or-later
// The moments of a game at which a player in the window acts, found in the replay of what the
// window has recorded so far, and the test of whether the window shows the same moment. Include
// it last: it brings in Xlib.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "bot/screen_kind.h"
#include "platform/palette.h"
#include "platform/screen_services.h"
#include "playfield/cell_geometry.h"
#include "xvfb/recording_replay.h"
// Last: Xlib's macros would clash with names in the headers above.
#include "xvfb/x_client.h"

namespace morvex::testing {

// Each is shown until the player's key long enough to be seen: a new piece falls for at least
// one fall wait (0.8 s at the first level) before it can land, and the banner, the high-score
// table waiting for a name and the table asking for a key wait for their key.
enum class Moment { NewPiece, GameOver, NameEntry, Prompt };

inline const char* nameOf(Moment m) {
    switch (m) {
        case Moment::NewPiece:
            return "a new piece";
        case Moment::GameOver:
            return "the banner";
        case Moment::NameEntry:
            return "the name entry";
        case Moment::Prompt:
            return "the last prompt";
    }
    return "?";
}

// The statistics added up: each piece dealt adds one as it appears.
inline int piecesDealt(const Program& p) {
    int dealt = 0;
    for (int slot = 1; slot <= 15; ++slot) dealt += p.gameState.statistics[slot];
    return dealt;
}

inline std::optional<Moment> momentShown(const Program& p, int dealtBefore) {
    switch (bot::screenShown(p.screen)) {
        case bot::ScreenKind::Game:
            if (piecesDealt(p) > dealtBefore) return Moment::NewPiece;
            return std::nullopt;
        case bot::ScreenKind::GameOver:
            return Moment::GameOver;
        case bot::ScreenKind::HighScores:
            return Moment::NameEntry;
        case bot::ScreenKind::HighScorePrompt:
            return Moment::Prompt;
        default:
            return std::nullopt;
    }
}

// Runs the replay on, as the window runs while no key comes, to the next moment at which the
// player acts: not the one acted on last, which the program may still show until it takes the
// key, nor the piece that was falling then. None within 30 s.
inline std::optional<Moment> nextMoment(RecordingReplay& r, std::optional<Moment> actedOn) {
    const int dealt = piecesDealt(r.program());
    std::optional<Moment> moment;
    const bool found = r.runUntil(
        [&] {
            moment = momentShown(r.program(), dealt);
            return moment && (moment == Moment::NewPiece || moment != actedOn);
        },
        30000);
    return found ? moment : std::nullopt;
}

// Where the window, scaled back to 640x350, differs from what the replay shows at the moment,
// or "" when nowhere. A new piece may have fallen anywhere in the well by then, and the banner's
// letters change colour every 100 ms among colours 1 to 7, its white panel and frame never.
inline std::string windowFault(const WindowPicture& p, const std::vector<uint8_t>& want, Moment m) {
    constexpr int w = ScreenServices::kWidth, h = ScreenServices::kHeight;
    constexpr int kWindowWidth = 1280, kWindowHeight = 960;
    constexpr Rect kBanner = {215, 155, 430, 190};
    if (p.width != kWindowWidth || p.height != kWindowHeight)
        return "window " + std::to_string(p.width) + "x" + std::to_string(p.height);
    const auto letter = [](int colour) { return colour >= kBlue && colour <= kLightGrey; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t rgb = p.at(x * p.width / w, y * p.height / h);
            int got = 0;
            while (got < 16 && kPaletteRgb[got] != rgb) ++got;
            const int expected = want[y * w + x];
            if (m == Moment::NewPiece && x >= kWellLeft && x < kWellLeft + kWellWidth) continue;
            if (m == Moment::GameOver && x >= kBanner.x1 && x <= kBanner.x2 && y >= kBanner.y1 &&
                y <= kBanner.y2 && letter(expected) && letter(got))
                continue;
            if (got != expected)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is colour " +
                       (got < 16 ? std::to_string(got) : "none") + " for " +
                       std::to_string(expected);
        }
    }
    return "";
}

}  // namespace morvex::testing
