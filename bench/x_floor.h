// SPDX-License-Identifier: GPL-2.0-or-later
// The floor with the X work in it: the least X program that shows what the game showed. The areas
// of the game's window that the X server reported changed are recorded with their moments; a
// process of its own then shows them again in a window of the same size: at each recorded present
// it wakes, converts those areas of a 640x350 picture of 16 colours into the window's pixels,
// scaled as the game scales (the 4:3 box, nearest neighbour), sends them from shared memory and
// sleeps on the clock until the next present. It wakes for nothing else. What it costs is what
// any program pays on this machine to show those frames: the floor under the game's figure there.
#pragma once
#include <string>

#include "floor_picture.h"
#include "floor_script.h"
#include "x_client.h"

namespace morvex::bench {

// Records the changes of the window w for lengthUs: each present of the game as one frame.
FloorScript recordFrames(XClient& x, const ScreenWindow& w, const std::string& screen,
                         int64_t lengthUs);
// Shows the script's frames for ever, on $DISPLAY; returns only when it cannot.
int showForEver(const FloorScript& script);

}  // namespace morvex::bench
