// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/web/dom_keys.h"

#include <array>
#include <cstdint>
#include <utility>

namespace morvex {

namespace {

// Key values of the named keys. The keypad's keys report the cursor key printed on them while
// Num Lock is off and the digit while it is on, so they need no table of their own.
constexpr std::array<std::pair<std::string_view, NamedKey>, 26> kNamedKeys = {{
    {"ArrowUp", NamedKey::Up},
    {"ArrowDown", NamedKey::Down},
    {"ArrowLeft", NamedKey::Left},
    {"ArrowRight", NamedKey::Right},
    {"Home", NamedKey::Home},
    {"End", NamedKey::End},
    {"PageUp", NamedKey::PageUp},
    {"PageDown", NamedKey::PageDown},
    {"Insert", NamedKey::Insert},
    {"Delete", NamedKey::Delete},
    {"F1", NamedKey::F1},
    {"F2", NamedKey::F2},
    {"F3", NamedKey::F3},
    {"F4", NamedKey::F4},
    {"F5", NamedKey::F5},
    {"F6", NamedKey::F6},
    {"F7", NamedKey::F7},
    {"F8", NamedKey::F8},
    {"F9", NamedKey::F9},
    {"F10", NamedKey::F10},
    {"F11", NamedKey::F11},
    {"F12", NamedKey::F12},
    {"Enter", NamedKey::Enter},
    {"Escape", NamedKey::Escape},
    {"Backspace", NamedKey::Backspace},
    {"Tab", NamedKey::Tab},
}};

NamedKey namedKeyOf(std::string_view key) {
    for (const auto& [name, named] : kNamedKeys)
        if (name == key) return named;
    return NamedKey::None;
}

// The number of characters in a UTF-8 string, counting each lead byte.
size_t characterCount(std::string_view utf8) {
    size_t count = 0;
    for (const char c : utf8)
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++count;
    return count;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The key values of the keys that press no key of their own.
constexpr std::array<std::string_view, 11> kModifierKeys = {
    "Shift",    "Control", "Alt",   "AltGraph", "Meta",       "OS",
    "CapsLock", "NumLock", "Super", "Hyper",    "ScrollLock",
};

}  // namespace

HostKeyKind hostKeyKindOf(const DomKeyDown& down) {
    // F12, which the game gives no meaning, stands in for the Pause key that many keyboards
    // lack, as in the window.
    if (down.code == "Pause" || down.key == "Pause" || down.code == "F12")
        return HostKeyKind::Pause;
    for (const std::string_view name : kModifierKeys)
        if (down.key == name) return HostKeyKind::Modifier;
    return HostKeyKind::Ordinary;
}

uint32_t domKeyId(std::string_view key, std::string_view code) {
    // FNV-1a: the names are short and few are ever held together.
    uint32_t hash = 2166136261u;
    for (const char c : code.empty() ? key : code) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

const std::array<std::pair<std::string_view, NamedKey>, 26>& domNamedKeys() {
    return kNamedKeys;
}

bool gamepadPauses(int button) {
    return button == kGamepadStart;
}

NamedKey gamepadKeyOf(int button) {
    switch (button) {
        case 0:
        case 3:
            return NamedKey::Enter;
        case 1:
        case 2:
            return NamedKey::Space;
        case 8:
            return NamedKey::Escape;
        case 12:
        case 100:
            return NamedKey::Up;
        case 13:
        case 101:
            return NamedKey::Down;
        case 14:
        case 102:
            return NamedKey::Left;
        case 15:
        case 103:
            return NamedKey::Right;
        default:
            return NamedKey::None;
    }
}

KeyPress keyPressOf(const DomKeyDown& down) {
    KeyPress press;
    // AltGr with a key is the layout's character, however the browser reports the modifiers.
    press.ctrl = down.ctrl && !down.altGraph;
    press.alt = down.leftAlt && !down.altGraph;
    press.named = namedKeyOf(down.key);
    if (down.key.size() == 1 && asciiLower(down.key[0]) >= 'a' && asciiLower(down.key[0]) <= 'z') {
        press.letter = asciiLower(down.key[0]);
    } else if (characterCount(down.key) == 1 && static_cast<uint8_t>(down.key[0]) >= 0x80 &&
               down.code.size() == 4 && down.code.substr(0, 3) == "Key") {
        // A layout without Latin letters: Ctrl and Alt combinations go by the key's place.
        const char place = down.code[3];
        if (place >= 'A' && place <= 'Z') press.letter = asciiLower(place);
    }
    return press;
}

std::string_view typedTextOf(const DomKeyDown& down) {
    if (down.key.empty() || characterCount(down.key) != 1) return {};
    // Control characters are no text a key types ("Enter" and "Tab" come by name).
    if (static_cast<uint8_t>(down.key[0]) < 0x20 || down.key[0] == 0x7F) return {};
    return down.key;
}

WindowRequest deliverKeyDown(PcKeyboard& keyboard, const DomKeyDown& down, KeyQueue& keys) {
    const WindowRequest request = keyboard.keyDown(keyPressOf(down), keys);
    const std::string_view text = typedTextOf(down);
    if (!text.empty()) keyboard.textInput(text, keys);
    return request;
}

}  // namespace morvex
