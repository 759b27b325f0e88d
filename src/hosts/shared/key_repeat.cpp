// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/key_repeat.h"

namespace morvex {

bool KeyRepeat::keyDown(uint32_t key, bool desktopRepeat, int64_t nowUs) {
    if (desktopRepeat) return mode_ == KeyRepeatMode::Desktop;
    if (mode_ != KeyRepeatMode::Pc) return true;
    // Any key pressed takes the repeat over, a key that types nothing too, as on the PC.
    held_ = true;
    key_ = key;
    keystrokes_.clear();
    nextUs_ = nowUs + kTypematicDelayUs;
    return true;
}

void KeyRepeat::gave(const Keystroke& keystroke) {
    if (held_) keystrokes_.push_back(keystroke);
}

void KeyRepeat::keyUp(uint32_t key) {
    if (held_ && key == key_) held_ = false;
}

void KeyRepeat::deliverDue(int64_t nowUs, KeyQueue& keys) {
    if (!held_ || keystrokes_.empty()) return;
    // A late look delivers every repeat that came meanwhile, as the keyboard would have sent them.
    for (; nextUs_ <= nowUs; nextUs_ += kTypematicPeriodUs)
        for (const Keystroke& k : keystrokes_) keys.push(k);
}

}  // namespace morvex
