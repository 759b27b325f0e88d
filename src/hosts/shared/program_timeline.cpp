// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/program_timeline.h"

#include <algorithm>

namespace morvex {

int64_t ProgramTimeline::programAtWallUs(int64_t wallUs) const {
    return std::max(nowUs_, wallUs - lagUs_);
}

void ProgramTimeline::beginWait(int64_t deadlineUs, int64_t wallUs) {
    if (deadlineUs <= nowUs_) return;
    // Too far behind: what the program lost is lost, its clock is tied to the wall anew.
    if (wallUs - lagUs_ - kCatchUpUs > deadlineUs) lagUs_ = wallUs - nowUs_;
}

int64_t ProgramTimeline::stampKeys(int64_t wallUs, int64_t deadlineUs) {
    nowUs_ = std::min(programAtWallUs(wallUs), deadlineUs - 1);
    return nowUs_;
}

void ProgramTimeline::reach(int64_t programUs) {
    nowUs_ = std::max(nowUs_, programUs);
}

}  // namespace morvex
