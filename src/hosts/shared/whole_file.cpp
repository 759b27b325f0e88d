// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/whole_file.h"

#include <cstdio>

namespace morvex {

bool readWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    const bool readWhole = !std::ferror(file);
    std::fclose(file);
    return readWhole;
}

}  // namespace morvex
