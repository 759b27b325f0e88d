// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard's codes as readKey gives them: character codes, and the scan codes that follow
// a 0.
#pragma once
#include <cstdint>

namespace morvex {

enum KeyCode : uint8_t {
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyEnter = 13,
    kKeyCtrlQ = 17,
    kKeyCtrlS = 19,
    kKeyEsc = 27,
    kKeySpace = 32,
    kScanF1 = 59,
    kScanF10 = 68,
    kScanHome = 71,
    kScanUp = 72,
    kScanPgUp = 73,
    kScanLeft = 75,
    kScanRight = 77,
    kScanEnd = 79,
    kScanDown = 80,
    kScanPgDn = 81,
    kScanIns = 82,
    kScanDel = 83,
};

}  // namespace morvex
