// SPDX-License-Identifier: GPL-2.0-or-later
// The program object: the two service objects and every program-wide record, one object with the
// parts that each layer sees (PlayfieldRecords, PlayRecords, ScreenRecords). A procedure takes the
// part of its own layer by reference, so a test builds a fresh program in a few lines.
#pragma once
#include <string>

#include "play/play_records.h"
#include "screens/screen_records.h"

namespace morvex {

class Host;

struct Program : PlayRecords, ScreenRecords {
    // directory is the game's current directory, where its two files live; calls are the system
    // calls of the file services, the real ones when null.
    Program(Host& host, std::string directory, SystemCalls* calls = nullptr);
};

}  // namespace morvex
