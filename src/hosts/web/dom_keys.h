// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's key reports (a KeyboardEvent's key and code) in the terms of the PC keyboard:
// named keys, letters, Ctrl and Alt, and the text that a key types on the player's layout.
#pragma once
#include <array>
#include <string_view>
#include <utility>

#include "hosts/shared/host_policy.h"
#include "platform/pc_keyboard.h"

namespace morvex {

// One keydown as the page saw it: the key's value on the layout ("ArrowUp", "a", "é"), its place
// on the keyboard ("KeyA", "Numpad8"), Ctrl, the left Alt only (the right one may be AltGr), and
// AltGr, which Windows reports as Ctrl and Alt together.
struct DomKeyDown {
    std::string_view key;
    std::string_view code;
    bool ctrl = false;
    bool leftAlt = false;
    bool altGraph = false;
};

// The key in the hosts' rules: the Pause key, a modifier alone, or any other.
HostKeyKind hostKeyKindOf(const DomKeyDown& down);
// The key's identity for its repeats and its release: its place, or its value where the browser
// gives no place (a phone's keyboard).
uint32_t domKeyId(std::string_view key, std::string_view code);

KeyPress keyPressOf(const DomKeyDown& down);

// The key values of the named keys, as the browser reports them.
const std::array<std::pair<std::string_view, NamedKey>, 26>& domNamedKeys();

// A controller's button in the browser's standard mapping (0 A, 1 B, 2 X, 3 Y, 8 Back, 9 Start,
// 12 to 15 the pad's up, down, left and right), or the left stick pushed up, down, left or right
// (100 to 103), as the desktop maps a controller; NamedKey::None for the others.
NamedKey gamepadKeyOf(int button);
// Start pauses as the Pause key does, for the player without a keyboard.
inline constexpr int kGamepadStart = 9;
bool gamepadPauses(int button);

// The text that the key types, UTF-8: its value when that is one character, else empty.
std::string_view typedTextOf(const DomKeyDown& down);

// The browser reports a key and its text in one event: the keyboard takes them as the desktop
// reports them, the press and then the text. Returns what the press asks of the window.
WindowRequest deliverKeyDown(PcKeyboard& keyboard, const DomKeyDown& down, KeyQueue& keys);

}  // namespace morvex
