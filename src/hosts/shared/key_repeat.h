// SPDX-License-Identifier: GPL-2.0-or-later
// How a held key repeats. By default as the PC keyboard's typematic repeat at its power-on
// settings: the last key pressed, while it is still down, gives its keystrokes again 500 ms after
// the press and then about 10.9 times a second; the desktop's own auto-repeat is ignored. The
// player may instead keep the desktop's repeat, or have no repeat at all.
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "hosts/shared/desktop_settings.h"
#include "platform/key_queue.h"

namespace morvex {

inline constexpr int64_t kTypematicDelayUs = 500000;
// 10.9 repeats a second.
inline constexpr int64_t kTypematicPeriodUs = 91743;

class KeyRepeat {
  public:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

    explicit KeyRepeat(KeyRepeatMode mode) : mode_(mode) {}

    // A key went down at nowUs; desktopRepeat when the desktop reports it again while it is held.
    // False when the report is to be ignored, and with it the text it types.
    bool keyDown(uint32_t key, bool desktopRepeat, int64_t nowUs);
    // The keystrokes that the last key pressed gave, from the press or from the text that came
    // with it: the ones that its repeats give again.
    void gave(const Keystroke& keystroke);
    void keyUp(uint32_t key);
    // Every key counts as let go: the window lost the keyboard.
    void releaseAll() { held_ = false; }

    // Puts the repeats that are due by nowUs into keys, each one keystroke as the PC's were.
    void deliverDue(int64_t nowUs, KeyQueue& keys);
    // When the next repeat is due, or kNever.
    int64_t nextDueUs() const { return held_ && !keystrokes_.empty() ? nextUs_ : kNever; }

  private:
    KeyRepeatMode mode_;
    bool held_ = false;
    uint32_t key_ = 0;
    std::vector<Keystroke> keystrokes_;
    int64_t nextUs_ = 0;
};

}  // namespace morvex
