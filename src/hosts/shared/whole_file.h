// SPDX-License-Identifier: GPL-2.0-or-later
// Files read by the programs' hosts (a recording, a script, the settings, the game's two files
// for a replay), opened so that the open never waits and read with a cap: a FIFO, a device or a
// file linked to /dev/zero is refused with a reason instead of hanging the program or growing it
// without end. stdio rather than the C++ streams, whose locale machinery would cost the window's
// program memory.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace morvex {

// What a read without a cap of its own may take: far more than any file of the game's.
inline constexpr size_t kDefaultReadCapBytes = size_t{1} << 20;

// Opens path for reading without waiting (a FIFO with no writer, a device that would block) and
// refuses anything but a regular file of at most maxBytes; null with the reason, which names the
// path, when it cannot.
std::FILE* openRegularFile(const std::string& path, uint64_t maxBytes, std::string& reason);

// The bytes of the regular file at path, of at most maxBytes; false with the reason, and bytes
// empty, when it is not there, is no regular file, is larger or cannot be read to its end.
bool readWholeFile(const std::string& path, std::string& bytes, size_t maxBytes,
                   std::string& reason);
// The same with kDefaultReadCapBytes and no reason.
bool readWholeFile(const std::string& path, std::string& bytes);

}  // namespace morvex
