// SPDX-License-Identifier: GPL-2.0-or-later
// The colour-cycling "GAMEOVER" banner over the final game screen.
#pragma once

namespace morvex {

struct ScreenRecords;

// The banner's eight letters, set once at start-up.
void fillGameOverLetters(ScreenRecords& program);
// Runs the banner until a key is pressed; that key's code is left in lastKey.
void showGameOver(ScreenRecords& program);

}  // namespace morvex
