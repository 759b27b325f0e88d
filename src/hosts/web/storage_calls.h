// SPDX-License-Identifier: GPL-2.0-or-later
// The file system calls of the game in a web page: the ordinary ones, except that the lock a
// save takes on a file is also the page's lock on the browser's storage, and taking it brings
// the file up to date from the storage, where another tab of the game may have saved since.
#pragma once
#include "platform/system_calls.h"

namespace morvex {

class StorageCalls : public SystemCalls {
  public:
    int flock(int fd, int operation) override;
    int close(int fd) override;

  private:
    int lockedFd_ = -1;
};

}  // namespace morvex
