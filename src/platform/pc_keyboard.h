// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard's codes for the keys a desktop reports: which key presses give a keystroke at
// once (named keys, Ctrl and Alt with a letter), which leave it to the typed text, and Alt+Enter,
// which belongs to the window and not to the game.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/key_queue.h"

namespace morvex {

// The keys that give no character of their own, named apart from the player's layout.
enum class NamedKey : uint8_t {
    None,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Enter,
    Escape,
    Backspace,
    Tab,
    // The keyboard's space bar types its character as text; a controller's button stands for it.
    Space,
};

// One key going down, or repeating while held.
struct KeyPress {
    NamedKey named = NamedKey::None;
    char letter = 0;  // 'a'..'z' when the key is a letter on the player's layout, else 0
    bool ctrl = false;
    bool alt = false;  // the left Alt only: the right one may be the layout's AltGr
};

// What a key press asks of the window besides the game's keys.
enum class WindowRequest : uint8_t { None, ToggleFullScreen };

// The desktop reports a printable key twice, as a key press and then as the text it typed; the
// translator delivers it once.
class PcKeyboard {
  public:
    WindowRequest keyDown(const KeyPress& press, KeyQueue& keys);
    // Text typed on the player's layout, UTF-8.
    void textInput(std::string_view utf8, KeyQueue& keys);

  private:
    // The text that the last key press typed has been delivered with the press already.
    bool swallowText_ = false;
};

// The PC scan code of a letter key, as Alt+letter gives it.
uint8_t letterScanCode(char letter);

}  // namespace morvex
