// SPDX-License-Identifier: GPL-2.0-or-later
// The key bindings' file "defkeys.mvx": read at start-up when it exists, written by the
// key-bindings screen.
#pragma once

namespace morvex {

struct ScreenRecords;

inline constexpr const char* kKeyFileName = "defkeys.mvx";

void loadKeyBindings(ScreenRecords& program);
void saveKeyBindings(ScreenRecords& program);

}  // namespace morvex
