// SPDX-License-Identifier: GPL-2.0-or-later
// A cache for the keyboard's compose table, so that the window opens without libX11 compiling
// the table anew at every start.
#pragma once

namespace morvex {

// Unless the player has a compose cache already (XCOMPOSECACHE set, or ~/.compose-cache, which
// libX11 finds by itself), makes morvex/compose in the user's cache directory and points libX11
// at it. Does nothing for root, whom libX11 keeps no cache for. Call before any thread starts:
// it sets a variable of the environment.
void useComposeCache();

}  // namespace morvex
