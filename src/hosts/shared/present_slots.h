// SPDX-License-Identifier: GPL-2.0-or-later
// When a changed picture is shown: at the display's refresh slots, on a steady grid, where a
// present as a wait begins stands in for a slot that comes early in that wait, so that a program
// drawing a frame per wait wakes once per frame, not once more for the slot.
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

  private:
    int64_t refreshUs_ = 1000000 / 60;
    int64_t nextUs_ = 0;
};

}  // namespace morvex
