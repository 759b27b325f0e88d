// SPDX-License-Identifier: GPL-2.0-or-later
// The twelve spinners that turn beside the title of the options screen: the circle they run
// on, drawing a spinner and the tail it leaves, and the phase steps that set them drifting.
#pragma once
#include <cstdint>

#include "screens/options_screen.h"

namespace morvex {

struct ScreenRecords;

inline constexpr int kSpinnerCount = 12;
inline constexpr int kSpinnerPoints = 20;

// Twenty points on a circle of radius 15, clockwise on the screen from just below the right.
void buildSpinnerCircle(ScreenRecords& program);
// Spinner i (1..12): six left of the title, six right of it.
SpinnerPoint spinnerCentre(int spinner);
void drawSpinner(ScreenRecords& program, int cx, int cy, int phase);
void eraseSpinnerTail(ScreenRecords& program, int cx, int cy, int phase);
// Moves each spinner on by the rule for the current animationFrame.
void advanceSpinnerPhases(ScreenRecords& program);

}  // namespace morvex
