// SPDX-License-Identifier: GPL-2.0-or-later
// The whole of a file as bytes, for tests and tools; empty when it cannot be read.
#pragma once
#include <fstream>
#include <iterator>
#include <string>

namespace morvex::testing {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace morvex::testing
