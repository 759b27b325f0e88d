// SPDX-License-Identifier: GPL-2.0-or-later
// Text from outside the program (a settings file, the command line) made safe to show on a
// terminal: no escape sequence or other control byte of it reaches the screen as it is.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace morvex {

// text with every byte outside printable ASCII written as \xHH, cut after maxChars of it with
// "..." when it is longer. Printable text comes out as it went in, so text made printable twice
// reads as once.
std::string printable(std::string_view text, size_t maxChars = std::string_view::npos);

}  // namespace morvex
