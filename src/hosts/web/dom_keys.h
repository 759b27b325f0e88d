// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's key reports (a KeyboardEvent's key and code) in the terms of the PC keyboard:
// named keys, letters, Ctrl and Alt, and the text that a key types on the player's layout.
#pragma once
#include <string_view>

#include "platform/pc_keyboard.h"

namespace morvex {

// One keydown as the page saw it: the key's value on the layout ("ArrowUp", "a", "é"), its place
// on the keyboard ("KeyA", "Numpad8"), Ctrl, and the left Alt only (the right one may be AltGr).
struct DomKeyDown {
    std::string_view key;
    std::string_view code;
    bool ctrl = false;
    bool leftAlt = false;
};

KeyPress keyPressOf(const DomKeyDown& down);

// The text that the key types, UTF-8: its value when that is one character, else empty.
std::string_view typedTextOf(const DomKeyDown& down);

// The browser reports a key and its text in one event: the keyboard takes them as the desktop
// reports them, the press and then the text. Returns what the press asks of the window.
WindowRequest deliverKeyDown(PcKeyboard& keyboard, const DomKeyDown& down, KeyQueue& keys);

}  // namespace morvex
