// SPDX-License-Identifier: GPL-2.0-or-later
// What the fuzz targets share beside the program: the check that stops the run where a promise
// fails, and an input read as a stream, as a script file is.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace morvex::fuzz {

// A failed promise ends the run, and libFuzzer keeps the input.
inline void check(bool holds) {
    if (!holds) std::abort();
}

// The input's bytes as a stream; null for an empty input, which fmemopen takes no buffer for.
class InputStream {
  public:
    InputStream(const uint8_t* data, size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size),
          file_(size == 0 ? nullptr : ::fmemopen(bytes_.data(), bytes_.size(), "r")) {}
    ~InputStream() {
        if (file_) std::fclose(file_);
    }
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    std::FILE* get() const { return file_; }

  private:
    std::string bytes_;
    std::FILE* file_;
};

}  // namespace morvex::fuzz
