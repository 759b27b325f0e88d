// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a console bitmap font (PSF version 1 or 2, already decompressed) with its Unicode
// table: the glyph bitmaps and, for each code point the table names, the glyph that draws it.
#pragma once
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvex::fontgen {

struct PsfFont {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::vector<std::vector<uint8_t>> glyphs;  // height rows of bytesPerRow bytes each
    std::map<char32_t, int> glyphOf;           // first glyph listed for a single code point
};

namespace psf_detail {

inline uint32_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at] | (b[at + 1] << 8));
}
inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return le16(b, at) | (le16(b, at + 2) << 16);
}

[[noreturn]] inline void fail(const std::string& why) {
    throw std::runtime_error("not a usable PSF font: " + why);
}

inline void readGlyphs(const std::vector<uint8_t>& bytes, size_t offset, size_t count,
                       PsfFont& font) {
    const size_t glyphBytes = static_cast<size_t>(font.bytesPerRow) * font.height;
    if (offset + count * glyphBytes > bytes.size()) fail("the glyphs are cut short");
    for (size_t g = 0; g < count; ++g) {
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(offset + g * glyphBytes);
        font.glyphs.emplace_back(first, first + static_cast<std::ptrdiff_t>(glyphBytes));
    }
}

// Decodes one UTF-8 sequence at bytes[at], advancing at; false on a malformed sequence.
inline bool decodeUtf8(const std::vector<uint8_t>& bytes, size_t& at, char32_t& out) {
    const uint8_t lead = bytes[at];
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    if (extra < 0 || at + extra >= bytes.size()) return false;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const uint8_t next = bytes[at + k];
        if ((next & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (next & 0x3F);
    }
    at += extra + 1;
    out = cp;
    return true;
}

// Version 1: 16-bit code points; 0xFFFE starts the glyph's sequences, 0xFFFF ends its entry.
inline PsfFont parsePsf1(const std::vector<uint8_t>& bytes) {
    const uint8_t mode = bytes[2];
    PsfFont font;
    font.width = 8;
    font.height = bytes[3];
    font.bytesPerRow = 1;
    if (font.height == 0) fail("glyph height 0");
    const size_t count = (mode & 0x01) ? 512 : 256;
    readGlyphs(bytes, 4, count, font);
    if ((mode & 0x06) == 0) fail("it has no Unicode table");
    size_t at = 4 + count * font.height;
    for (size_t g = 0; g < count; ++g) {
        bool inSequence = false;
        for (;;) {
            if (at + 2 > bytes.size()) fail("the Unicode table is cut short");
            const uint32_t u = le16(bytes, at);
            at += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) inSequence = true;
            if (!inSequence) font.glyphOf.emplace(static_cast<char32_t>(u), static_cast<int>(g));
        }
    }
    return font;
}

// Version 2: UTF-8 code points; 0xFE starts the glyph's sequences, 0xFF ends its entry.
inline PsfFont parsePsf2(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 32) fail("the header is cut short");
    const uint32_t headerSize = le32(bytes, 8);
    const uint32_t flags = le32(bytes, 12);
    const uint32_t count = le32(bytes, 16);
    const uint32_t glyphBytes = le32(bytes, 20);
    PsfFont font;
    font.height = static_cast<int>(le32(bytes, 24));
    font.width = static_cast<int>(le32(bytes, 28));
    font.bytesPerRow = (font.width + 7) / 8;
    if (font.width <= 0 || font.height <= 0 || count == 0 || count > 65536 ||
        glyphBytes != static_cast<uint32_t>(font.bytesPerRow * font.height))
        fail("inconsistent header");
    readGlyphs(bytes, headerSize, count, font);
    if ((flags & 0x01) == 0) fail("it has no Unicode table");
    size_t at = headerSize + static_cast<size_t>(count) * glyphBytes;
    for (uint32_t g = 0; g < count; ++g) {
        bool inSequence = false;
        for (;;) {
            if (at >= bytes.size()) fail("the Unicode table is cut short");
            const uint8_t b = bytes[at];
            if (b == 0xFF) {
                ++at;
                break;
            }
            if (b == 0xFE) {
                inSequence = true;
                ++at;
                continue;
            }
            char32_t cp = 0;
            if (!decodeUtf8(bytes, at, cp)) fail("malformed UTF-8 in the Unicode table");
            if (!inSequence) font.glyphOf.emplace(cp, static_cast<int>(g));
        }
    }
    return font;
}

}  // namespace psf_detail

// Throws std::runtime_error when bytes are no PSF font or carry no Unicode table.
inline PsfFont parsePsf(const std::vector<uint8_t>& bytes) {
    if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04)
        return psf_detail::parsePsf1(bytes);
    if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A &&
        bytes[3] == 0x86)
        return psf_detail::parsePsf2(bytes);
    psf_detail::fail("unknown file signature");
}

}  // namespace morvex::fontgen
