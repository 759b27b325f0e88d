// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/web/storage_calls.h"

#include <emscripten.h>
#include <sys/file.h>

// Waits for the storage's lock, then writes the stored bytes of the file open at fd over it.
EM_ASYNC_JS(void, pageLockAndRefresh, (int fd),
            { await MorvexPage.storage.lockAndRefresh(FS.getStream(fd).path); });
EM_JS(void, pageUnlock, (), { MorvexPage.storage.unlock(); });

namespace morvex {

int StorageCalls::flock(int fd, int operation) {
    if ((operation & LOCK_EX) != 0 && lockedFd_ < 0) {
        pageLockAndRefresh(fd);
        lockedFd_ = fd;
    }
    return SystemCalls::flock(fd, operation);
}

int StorageCalls::close(int fd) {
    if (fd == lockedFd_) {
        lockedFd_ = -1;
        pageUnlock();
    }
    return SystemCalls::close(fd);
}

}  // namespace morvex
