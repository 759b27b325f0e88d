// SPDX-License-Identifier: GPL-2.0-or-later
// Silences the standard error for a scope: the display and sound libraries that SDL probes print
// their complaints there, where the game has nothing to say.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace morvex {

// Only while nothing else of the game's runs: start-up and the opening of the window.
class QuietStandardError {
  public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && sink >= 0) ::dup2(sink, STDERR_FILENO);
        if (sink >= 0) ::close(sink);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace morvex
