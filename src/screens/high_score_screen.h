// SPDX-License-Identifier: GPL-2.0-or-later
// The high-score screen: ranks the game just played, takes a name for a new entry, saves the
// file and shows the table.
#pragma once

namespace morvex {

struct ScreenRecords;

void showHighScores(ScreenRecords& program);

}  // namespace morvex
