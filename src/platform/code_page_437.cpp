// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/code_page_437.h"

#include <array>

namespace morvex {

namespace {

// The characters of bytes 128..255.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// The next character of utf8 from at, advancing at; none for a malformed sequence, which is
// skipped by one byte.
std::optional<char32_t> nextCharacter(std::string_view utf8, size_t& at) {
    // Moving past the lead before any check means even a malformed sequence uses up a byte, which
    // is what lets the loop in codePage437FromUtf8 end. The cast matters where char is signed:
    // 0xC3 would be negative there and pass for ASCII.
    const auto lead = static_cast<uint8_t>(utf8[at++]);
    if (lead < 0x80) return lead;
    int continuation;
    char32_t c;
    // The high bits of the lead tell how many bytes follow, and the mask keeps its share of the
    // character. A stray continuation byte such as 0x80 fits no pattern and gives none.
    if ((lead & 0xE0) == 0xC0) {
        continuation = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3;
        c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + continuation > utf8.size()) return std::nullopt;
    for (int i = 0; i < continuation; ++i) {
        const auto byte = static_cast<uint8_t>(utf8[at + i]);
        // at still stands just after the lead here, so the bytes behind a broken sequence are
        // tried again on their own: in E2 82 'z' the E2 and then the 82 are dropped, and the z is
        // kept.
        if ((byte & 0xC0) != 0x80) return std::nullopt;
        // Each byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        c = (c << 6) | (byte & 0x3F);
    }
    at += continuation;
    return c;
}

}  // namespace

std::optional<uint8_t> codePage437Of(char32_t character) {
    if (character >= 32 && character < 127) return static_cast<uint8_t>(character);
    if (character < 128) return std::nullopt;
    // The index is the byte less 128, so the order of the table is the encoding: U+00E9 stands at
    // index 2 and gives 130.
    for (size_t i = 0; i < kUpperHalf.size(); ++i)
        if (kUpperHalf[i] == character) return static_cast<uint8_t>(128 + i);
    return std::nullopt;
}

std::string codePage437FromUtf8(std::string_view utf8) {
    std::string bytes;
    size_t at = 0;
    while (at < utf8.size()) {
        const std::optional<char32_t> c = nextCharacter(utf8, at);
        if (!c) continue;
        // A character without a byte leaves no placeholder, so the result may hold fewer
        // characters than were typed.
        if (const std::optional<uint8_t> byte = codePage437Of(*c))
            bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

}  // namespace morvex
