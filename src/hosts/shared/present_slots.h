// SPDX-License-Identifier: GPL-2.0-or-later
// When a changed picture is shown: at the display's refresh slots, on a steady grid, where a
// present as a wait begins stands in for a slot that comes early in that wait, so that a program
// drawing a frame per wait wakes once per frame, not once more for the slot; and when a frame
// that is only ever shown together with the next one may be drawn ahead, so that a program
// drawing frames faster than the display refreshes wakes once per present.
#pragma once

#include <cstdint>

namespace morvex {

class PresentSlots {
  public:
    enum class Choice {
        Now,         // present at once
        AtSlot,      // wake at nextUs() to present
        AtDeadline,  // leave it to the wait that follows this one
    };

    void setRefreshUs(int64_t refreshUs) { refreshUs_ = refreshUs; }
    int64_t refreshUs() const { return refreshUs_; }
    // The slot that the next present is for.
    int64_t nextUs() const { return nextUs_; }
    // Starts the grid anew: the next change is presented at once.
    void reset() { nextUs_ = 0; }

    // For a change waiting at nowUs, in a wait that ends at deadlineUs.
    Choice choose(int64_t nowUs, int64_t deadlineUs) const;
    // A present was made at nowUs.
    void presented(int64_t nowUs);

    // For a change waiting at nowUs, in a wait that ends at deadlineUs and is followed by one
    // that would end at nextDeadlineUs: whether that change is left to the end of this wait, is
    // still too early for its slot then, and would be left to the end of the next wait as well,
    // to be shown together with what the program draws after this one. The wait may then end at
    // once: the frame drawn ahead is shown at the same present, and the program wakes once for
    // the two. Only for a wait no longer than a refresh, so that the program runs at most that
    // far ahead of the wall clock (its tones are stamped with its own clock and sound at their
    // moments all the same).
    bool mayDrawAhead(int64_t nowUs, int64_t deadlineUs, int64_t nextDeadlineUs) const {
        return deadlineUs > nowUs && deadlineUs - nowUs <= refreshUs_ &&
               choose(nowUs, deadlineUs) == Choice::AtDeadline &&
               choose(deadlineUs, INT64_MAX) == Choice::AtSlot &&
               choose(deadlineUs, nextDeadlineUs) == Choice::AtDeadline;
    }

  private:
    int64_t refreshUs_ = 1000000 / 60;
    int64_t nextUs_ = 0;
};

}  // namespace morvex
