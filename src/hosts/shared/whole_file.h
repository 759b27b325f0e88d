// SPDX-License-Identifier: GPL-2.0-or-later
// A whole file read with stdio, which every program of the game has anyway, rather than with the
// C++ streams, whose locale machinery would cost the window's program memory.
#pragma once
#include <string>

namespace morvex {

// The bytes of the file at path; false when it cannot be opened or read to its end, with bytes
// holding what was read.
bool readWholeFile(const std::string& path, std::string& bytes);

}  // namespace morvex
