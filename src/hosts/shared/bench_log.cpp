// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/bench_log.h"

#ifdef MORVEX_BENCH_LOG
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace morvex::benchlog {

namespace {

// One write per line, from a buffer on the stack: the frame path takes no memory for this.
void writeLine(const char* format, int64_t us, int a, int b, int c, int d) {
    char line[96];
    const int length =
        std::snprintf(line, sizeof line, format, static_cast<long long>(us), a, b, c, d);
    if (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, line, static_cast<size_t>(length));
        (void)written;
    }
}

}  // namespace

int64_t monotonicUs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void keyEvent(int scancode) {
    writeLine("key %lld %d\n", monotonicUs(), scancode, 0, 0, 0);
}

void present(int x1, int y1, int x2, int y2) {
    writeLine("present %lld %d %d %d %d\n", monotonicUs(), x1, y1, x2, y2);
}

}  // namespace morvex::benchlog
#endif
