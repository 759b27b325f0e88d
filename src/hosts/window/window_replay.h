// SPDX-License-Identifier: GPL-2.0-or-later
// A recorded game shown in the window at its own speed: the window host feeds the recording's
// keys to the game at their times, as the headless runner does, through the same game loop and
// the same presenting as a game played at the keyboard. The game's files are the ones the
// recording carries, or else the data directory's as they are, kept in memory from then on: a
// replay saves nothing. The keyboard only ends it, with Esc or Ctrl-Q; after the recording's
// last line its last picture stays until then.
#pragma once
#include <cstdint>
#include <string>

#include "hosts/shared/desktop_settings.h"
#include "hosts/shared/sim_script.h"
#include "hosts/window/window_titles.h"

namespace morvex {

// Shows script, a recording read whole, with seed, starting from the files it carries or those
// in directory. Returns the exit status: 0 when the replay ended, 1 when no window could be
// opened.
int replayInWindow(const ScriptFile& script, uint32_t seed, const std::string& directory,
                   const DesktopSettings& settings);

}  // namespace morvex
