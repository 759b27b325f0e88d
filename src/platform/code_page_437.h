// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's character set: which byte of code page 437 a typed character is, and the decoding of
// typed UTF-8 text into those bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvex {

// The code page 437 byte of a Unicode character; none for a character that the PC cannot show.
// Only the printable characters count: the control codes 0..31 and 127 have none.
std::optional<uint8_t> codePage437Of(char32_t character);

// Typed text as code page 437 bytes, in order; characters without a byte, and malformed UTF-8,
// are left out.
std::string codePage437FromUtf8(std::string_view utf8);

}  // namespace morvex
