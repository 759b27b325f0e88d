// SPDX-License-Identifier: GPL-2.0-or-later
// The tick of the fall wait, the unit in which the game counts its fall delays and hazards.
#pragma once
#include <cstdint>

namespace morvex {

// One tick of the fall wait lasts this long in real time.
inline constexpr int64_t kTickUs = 80;

}  // namespace morvex
