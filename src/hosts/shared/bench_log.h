// SPDX-License-Identifier: GPL-2.0-or-later
// Figures for the benchmark: a build with MORVEX_BENCH_LOG writes the time of every key event
// and every present to the standard error, one line each; the released game writes nothing and
// these calls compile to nothing.
#pragma once
#include <cstdint>

namespace morvex::benchlog {

#ifdef MORVEX_BENCH_LOG
// The system's monotonic clock in microseconds: the benchmark reads the same clock, so that it
// can set the game's lines against the moment it started the process or sent a key.
int64_t monotonicUs();
// "key T SCANCODE": SDL handed the game a key press at T.
void keyEvent(int scancode);
// "present T X1 Y1 X2 Y2": the window shows the source rectangle (inclusive corners) from T.
void present(int x1, int y1, int x2, int y2);
#else
inline void keyEvent(int) {}
inline void present(int, int, int, int) {}
#endif

}  // namespace morvex::benchlog
