// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/host_policy.h"

namespace morvex {

int64_t HostPolicy::programUs(int64_t wallUs) const {
    return (held() ? heldSinceUs_ : wallUs) - heldUs_;
}

void HostPolicy::setHold(uint8_t hold, bool on, int64_t wallUs) {
    const bool wasHeld = held();
    holds_ = on ? static_cast<uint8_t>(holds_ | hold) : static_cast<uint8_t>(holds_ & ~hold);
    if (held() == wasHeld) return;
    if (held()) {
        heldSinceUs_ = wallUs;
        // A key held into the hold goes up unseen, or the hold is the key's own doing.
        repeat_.releaseAll();
    } else {
        heldUs_ += wallUs - heldSinceUs_;
    }
}

void HostPolicy::setFocused(bool focused, int64_t wallUs) {
    if (!focused) repeat_.releaseAll();
    setHold(kUnfocusedHold, !focused, wallUs);
}

KeyVerdict HostPolicy::keyDown(const HostKeyDown& down, int64_t wallUs) {
    if (paused()) {
        // The PC's keyboard handler held the program until a key of its own went down, and
        // took that key for itself.
        if (down.desktopRepeat || down.kind == HostKeyKind::Modifier) return KeyVerdict::Swallow;
        setHold(kPausedHold, false, wallUs);
        return KeyVerdict::Swallow;
    }
    if (down.kind == HostKeyKind::Pause) {
        if (!down.desktopRepeat) setHold(kPausedHold, true, wallUs);
        return KeyVerdict::Swallow;
    }
    return repeat_.keyDown(down.key, down.desktopRepeat, programUs(wallUs)) ? KeyVerdict::Deliver
                                                                            : KeyVerdict::Swallow;
}

void HostPolicy::deliverRepeats(int64_t wallUs, KeyQueue& keys) {
    if (held()) return;
    repeat_.deliverDue(programUs(wallUs), keys);
}

int64_t HostPolicy::wakeWallUs(int64_t programDeadlineUs) const {
    if (held()) return kNever;
    const int64_t programWakeUs = std::min(programDeadlineUs, repeat_.nextDueUs());
    // A deadline this far off is a wait for ever, which no clock reaches.
    if (programWakeUs >= kNever - heldUs_) return kNever;
    return wallAtProgramUs(programWakeUs);
}

}  // namespace morvex
