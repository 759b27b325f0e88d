// SPDX-License-Identifier: GPL-2.0-or-later
// The key-bindings screen: asks for each of the five play keys in turn and saves the bindings.
#pragma once

namespace morvex {

struct ScreenRecords;

void redefineKeys(ScreenRecords& program);

}  // namespace morvex
