// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/pc_keyboard.h"

#include <array>
#include <string>

#include "platform/code_page_437.h"
#include "platform/key_codes.h"

namespace morvex {

namespace {

// The scan codes of the letters a..z, in the PC keyboard's rows.
constexpr std::array<uint8_t, 26> kLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a..m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n..z
};

struct NamedCode {
    bool extended;
    uint8_t code;  // the character code, or the scan code of an extended key
};

// F11 and F12 came later than the other function keys and got scan codes of their own.
constexpr uint8_t kScanF11 = 133;
constexpr uint8_t kScanF12 = 134;

NamedCode codeOf(NamedKey key) {
    switch (key) {
        case NamedKey::Up:
            return {true, kScanUp};
        case NamedKey::Down:
            return {true, kScanDown};
        case NamedKey::Left:
            return {true, kScanLeft};
        case NamedKey::Right:
            return {true, kScanRight};
        case NamedKey::Home:
            return {true, kScanHome};
        case NamedKey::End:
            return {true, kScanEnd};
        case NamedKey::PageUp:
            return {true, kScanPgUp};
        case NamedKey::PageDown:
            return {true, kScanPgDn};
        case NamedKey::Insert:
            return {true, kScanIns};
        case NamedKey::Delete:
            return {true, kScanDel};
        case NamedKey::F11:
            return {true, kScanF11};
        case NamedKey::F12:
            return {true, kScanF12};
        case NamedKey::Enter:
            return {false, kKeyEnter};
        case NamedKey::Escape:
            return {false, kKeyEsc};
        case NamedKey::Backspace:
            return {false, kKeyBackspace};
        case NamedKey::Tab:
            return {false, kKeyTab};
        case NamedKey::Space:
            return {false, kKeySpace};
        default:
            break;
    }
    // F1..F10 have consecutive scan codes.
    const int f = static_cast<int>(key) - static_cast<int>(NamedKey::F1);
    return {true, static_cast<uint8_t>(kScanF1 + f)};
}

}  // namespace

uint8_t letterScanCode(char letter) {
    return kLetterScanCodes[static_cast<size_t>(letter - 'a')];
}

WindowRequest PcKeyboard::keyDown(const KeyPress& press, KeyQueue& keys) {
    swallowText_ = false;
    const bool letter = press.letter >= 'a' && press.letter <= 'z';
    if (press.named == NamedKey::Enter && press.alt && !press.ctrl) {
        swallowText_ = true;
        return WindowRequest::ToggleFullScreen;
    }
    if (press.named != NamedKey::None) {
        const NamedCode c = codeOf(press.named);
        keys.push(c.extended ? Keystroke::extendedKey(c.code) : Keystroke::plain(c.code));
        swallowText_ = true;
    } else if (letter && press.ctrl && !press.alt) {
        keys.push(Keystroke::plain(static_cast<uint8_t>(press.letter - 'a' + 1)));
        swallowText_ = true;
    } else if (letter && press.alt && !press.ctrl) {
        keys.push(Keystroke::extendedKey(letterScanCode(press.letter)));
        swallowText_ = true;
    }
    // Anything else types a character, or nothing: the text that follows tells which.
    return WindowRequest::None;
}

void PcKeyboard::textInput(std::string_view utf8, KeyQueue& keys) {
    if (swallowText_) {
        swallowText_ = false;
        return;
    }
    for (const char byte : codePage437FromUtf8(utf8))
        keys.push(Keystroke::plain(static_cast<uint8_t>(byte)));
}

}  // namespace morvex
