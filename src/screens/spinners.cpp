// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/spinners.h"

#include <cmath>
#include <numbers>

#include "platform/palette.h"
#include "screens/screen_records.h"

namespace morvex {

namespace {

// Draws each spinner as three chained chords between neighbouring points of one shared table of
// offsets, and moves it by changing its phase, an index into that table. buildSpinnerCircle must
// fill the table before anything is drawn. To move a spinner, erase its tail with the old phase,
// advance the phases, then draw with the new one.
constexpr int kRadius = 15;
constexpr int kCentreY = 20;

// Adds one turn at most and leaves values above 20 alone: -2 becomes 18, 0 becomes 20.
int wrapPoint(int k) {
    return k < 1 ? k + kSpinnerPoints : k;
}

void lineBetween(ScreenRecords& program, int cx, int cy, int from, int to, int colour) {
    const auto& circle = program.optionsScreen.spinnerCircle;
    const SpinnerPoint a = circle[wrapPoint(from)];
    const SpinnerPoint b = circle[wrapPoint(to)];
    program.screen.setDrawColour(colour);
    program.screen.drawLine(cx + a.x, cy + a.y, cx + b.x, cy + b.y);
}

}  // namespace

void buildSpinnerCircle(ScreenRecords& program) {
    auto& circle = program.optionsScreen.spinnerCircle;
    // Phases run from 1 to 20, so slot 0 stays unset.
    for (int k = 1; k <= kSpinnerPoints; ++k) {
        const double angle = k * std::numbers::pi / 10;
        circle[k].x = static_cast<int16_t>(std::lround(kRadius * std::cos(angle)));
        circle[k].y = static_cast<int16_t>(std::lround(kRadius * std::sin(angle)));
    }
}

SpinnerPoint spinnerCentre(int spinner) {
    // The gap for the title lies between spinner 6 at x 240 and spinner 7 at x 400.
    const int x = spinner <= 6 ? 40 * spinner : 40 * (spinner - 6) + 360;
    return {static_cast<int16_t>(x), kCentreY};
}

void drawSpinner(ScreenRecords& program, int cx, int cy, int phase) {
    // Phase 2 gives points 1, 20 and 19, fading away from the head.
    const int a = wrapPoint(phase - 1);
    const int b = wrapPoint(a - 1);
    const int c = wrapPoint(b - 1);
    lineBetween(program, cx, cy, phase, a, kWhite);
    lineBetween(program, cx, cy, a, b, kLightGrey);
    lineBetween(program, cx, cy, b, c, kDarkGrey);
}

void eraseSpinnerTail(ScreenRecords& program, int cx, int cy, int phase) {
    // Same ends as the dark grey chord of drawSpinner at this phase.
    lineBetween(program, cx, cy, phase - 2, phase - 3, kBlack);
}

void advanceSpinnerPhases(ScreenRecords& program) {
    OptionsScreenState& state = program.optionsScreen;
    const int f = state.animationFrame;
    for (int i = 1; i <= kSpinnerCount; ++i) {
        // Over seventy frames spinner 1 moves 56 times and spinner 12 moves 67.
        int p = state.spinnerPhase[i];
        // Four frames in five move every spinner; of the rest, spinner i also moves in i - 1 of
        // each seventy frames, so each turns a little faster than its left neighbour.
        if (f % 5 > 0 || (f % 70 < 59 && (f % 70) / 5 < i - 1)) ++p;
        if (p > kSpinnerPoints) p -= kSpinnerPoints;
        state.spinnerPhase[i] = static_cast<int16_t>(p);
    }
}

}  // namespace morvex
