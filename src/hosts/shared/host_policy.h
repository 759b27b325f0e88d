// SPDX-License-Identifier: GPL-2.0-or-later
// The rules every host with a real clock follows, whatever reports its keys: the PC's Pause key
// and the key that ends it, the program standing still while nobody sees it or it has not the
// keyboard, the PC's key repeat, and the time to wake for next. A host turns its events into
// these calls, stamped with its monotonic clock, and sleeps until the time the policy names.
#pragma once
#include <cstdint>
#include <limits>

#include "hosts/shared/desktop_settings.h"
#include "hosts/shared/key_repeat.h"
#include "platform/key_queue.h"

namespace morvex {

// What a key going down is, as far as the host's rules go.
enum class HostKeyKind : uint8_t {
    Ordinary,
    // The PC's Pause key: it holds the whole program until the next key press.
    Pause,
    // Shift, Ctrl, Alt, AltGr, the logo keys and the locks: alone they press no key of their own.
    Modifier,
};

struct HostKeyDown {
    // Which key it is, the same for its press, its repeats and its release.
    uint32_t key = 0;
    HostKeyKind kind = HostKeyKind::Ordinary;
    // The desktop reports the key again while it is held.
    bool desktopRepeat = false;
};

// What became of a key going down.
enum class KeyVerdict : uint8_t {
    // The key goes on to the game's keyboard; what it gives goes through gave().
    Deliver,
    // Nothing reaches the game, not even the text the key types.
    Swallow,
};

class HostPolicy {
  public:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

    explicit HostPolicy(KeyRepeatMode repeatMode) : repeat_(repeatMode) {}

    // The program clock at wall time wallUs: the wall clock less every moment the program was
    // held. While held it stands where the hold began.
    int64_t programUs(int64_t wallUs) const;
    // The wall time at which the program clock, running from wallUs on, reaches programUs.
    int64_t wallAtProgramUs(int64_t programUs) const { return programUs + heldUs_; }

    bool held() const { return holds_ != 0; }
    bool paused() const { return (holds_ & kPausedHold) != 0; }

    // Nobody sees the program from wallUs on, or it shows again.
    void setHidden(bool hidden, int64_t wallUs) { setHold(kHiddenHold, hidden, wallUs); }
    // The program's window or page lost the keyboard, or has it again. Keys held down then
    // went up where the program did not see them.
    void setFocused(bool focused, int64_t wallUs);

    // A key went down at wallUs.
    KeyVerdict keyDown(const HostKeyDown& down, int64_t wallUs);
    // A keystroke that a delivered key gave the game, the one its repeats give again.
    void gave(const Keystroke& keystroke) { repeat_.gave(keystroke); }
    void keyUp(uint32_t key) { repeat_.keyUp(key); }
    // Every key counts as let go, the program going on (a window that keeps running without the
    // keyboard, a controller pulled out).
    void releaseKeys() { repeat_.releaseAll(); }
    // Puts the repeats due by wallUs into keys.
    void deliverRepeats(int64_t wallUs, KeyQueue& keys);

    // The wall time to wake at, at the latest, in a wait until the program clock reaches
    // programDeadlineUs: that deadline or the next repeat. kNever while held, when only the
    // host's next event can change anything.
    int64_t wakeWallUs(int64_t programDeadlineUs) const;

  private:
    static constexpr uint8_t kHiddenHold = 1;
    static constexpr uint8_t kUnfocusedHold = 2;
    static constexpr uint8_t kPausedHold = 4;

    void setHold(uint8_t hold, bool on, int64_t wallUs);

    KeyRepeat repeat_;
    uint8_t holds_ = 0;
    int64_t heldSinceUs_ = 0;
    // The time held before the present hold.
    int64_t heldUs_ = 0;
};

}  // namespace morvex
