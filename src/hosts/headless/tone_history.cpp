// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/tone_history.h"

namespace morvex {

// Each change is folded into the newest run when its pitch and spacing fit, or else opens another;
// earlier runs stay as they are, and changes() and back() reckon the times again from them.
void ToneHistory::append(ToneChange change) {
    ++size_;
    if (!runs_.empty()) {
        Run& last = runs_.back();
        if (last.hz == change.hz) {
            // A second change fixes the run's spacing; later ones must keep to it.
            if (last.count == 1) {
                // Unsigned, since the gap between two far-apart times can overflow int64_t.
                last.stepUs = static_cast<int64_t>(static_cast<uint64_t>(change.atUs) -
                                                   static_cast<uint64_t>(last.firstUs));
                last.count = 2;
                return;
            }
            if (static_cast<uint64_t>(change.atUs) - static_cast<uint64_t>(last.lastUs()) ==
                static_cast<uint64_t>(last.stepUs)) {
                ++last.count;
                return;
            }
        }
    }
    // After stops at 0, 13000 and 26000, one at 40000 lands here: its gap is 14000, not 13000.
    runs_.push_back(Run{change.atUs, 0, 1, change.hz});
}

std::vector<ToneChange> ToneHistory::changes() const {
    std::vector<ToneChange> all;
    all.reserve(static_cast<size_t>(size_));
    forEach([&](const ToneChange& c) { all.push_back(c); });
    return all;
}

ToneChange ToneHistory::back() const {
    const Run& last = runs_.back();
    return ToneChange{last.lastUs(), last.hz};
}

}  // namespace morvex
