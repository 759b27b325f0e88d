// SPDX-License-Identifier: GPL-2.0-or-later
// A recorded game shown in the window at its own speed. The headless runner plays the recording
// exactly as morvex-sim does, step by step behind the wall clock, and the window shows its
// picture and sounds its tones at their times. The game's files are read from the data directory
// as they are and kept in memory from then on: a replay saves nothing. The keyboard only ends
// it, with Esc or Ctrl-Q; after the recording's last line its last picture stays until then.
#pragma once
#include <string>

#include "hosts/shared/desktop_settings.h"
#include "hosts/shared/sim_script.h"
#include "hosts/window/window_titles.h"

namespace morvex {

// Shows script, a recording read whole, with seed, starting from the files in directory.
// Returns the exit status: 0 when the replay ended, 1 when no window could be opened.
int replayInWindow(const ScriptFile& script, uint32_t seed, const std::string& directory,
                   const DesktopSettings& settings);

}  // namespace morvex
