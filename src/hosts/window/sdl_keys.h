// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's key reports in the terms of the PC keyboard: named keys, letters, Ctrl and Alt.
#pragma once
#include <SDL.h>

#include "platform/pc_keyboard.h"

namespace morvex {

KeyPress keyPressOf(const SDL_Keysym& key);

}  // namespace morvex
