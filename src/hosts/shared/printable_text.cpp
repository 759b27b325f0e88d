// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/printable_text.h"

namespace morvex {

// Copies byte by byte, escaping as it goes, so maxChars counts the bytes read, not the characters
// written, and an escape is never cut in two.
std::string printable(std::string_view text, size_t maxChars) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    std::string out;
    const size_t shown = text.size() > maxChars ? maxChars : text.size();
    for (size_t i = 0; i < shown; ++i) {
        // Unsigned, since a negative char would index kHexDigits out of bounds.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7f) {
            out += static_cast<char>(byte);
        } else {
            out += "\\x";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xf];
        }
    }
    if (shown < text.size()) out += "...";
    return out;
}

}  // namespace morvex
