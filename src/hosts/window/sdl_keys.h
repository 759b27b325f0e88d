// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's key reports in the terms of the PC keyboard (named keys, letters, Ctrl and Alt) and of
// the hosts' rules.
#pragma once
#include <SDL.h>

#include "hosts/shared/host_policy.h"
#include "platform/pc_keyboard.h"

namespace morvex {

KeyPress keyPressOf(const SDL_Keysym& key);
// A key going down as the hosts' rules see it: the Pause key, a modifier or any other.
HostKeyDown hostKeyDownOf(const SDL_KeyboardEvent& key);

}  // namespace morvex
