// SPDX-License-Identifier: GPL-2.0-or-later
// The way the program ends from deep inside a screen: thrown, caught once at the entry point.
#pragma once

namespace morvex {

// Ends the run with this exit status. Nothing between the throw and the entry catches it.
struct ProgramExit {
    int status;
};

}  // namespace morvex
