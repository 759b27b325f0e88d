// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/present_slots.h"

#include <algorithm>

namespace morvex {

PresentSlots::Choice PresentSlots::choose(int64_t nowUs, int64_t deadlineUs) const {
    if (nowUs >= nextUs_) return Choice::Now;
    const int64_t earlyUs = nextUs_ - nowUs;
    const int64_t lateUs = deadlineUs - nextUs_;
    // Up to half a refresh early, and no earlier than leaving it to the wait's end would be late.
    if (earlyUs <= refreshUs_ / 2 && earlyUs <= lateUs) return Choice::Now;
    // The wait's end is nearer the slot than now is: the next wait presents as it begins.
    if (lateUs < earlyUs) return Choice::AtDeadline;
    return Choice::AtSlot;
}

void PresentSlots::presented(int64_t nowUs) {
    // Early or a little late, the grid goes on, so that the presents keep the refresh rate, but
    // never two within half a refresh; after a pause it starts anew from this present.
    if (nowUs - nextUs_ < refreshUs_)
        nextUs_ = std::max(nextUs_ + refreshUs_, nowUs + refreshUs_ / 2);
    else
        nextUs_ = nowUs + refreshUs_;
}

}  // namespace morvex
