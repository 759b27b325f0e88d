// SPDX-License-Identifier: GPL-2.0-or-later
// The names the key-bindings screen shows for key codes, and drawing one in its box.
#pragma once
#include <cstdint>
#include <string>

namespace morvex {

struct ScreenRecords;

// "Enter", "Space", the four arrows by their scan codes, a letter in upper case, or else the
// one character of the code (so F1's 59 shows as ";").
std::string keyName(uint8_t code);
// The name in DefaultFont size 2, white, centred both ways on (x, y).
void drawKeyName(ScreenRecords& program, int x, int y, uint8_t code);

}  // namespace morvex
