// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/system_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#ifdef MORVEX_HAVE_XATTR
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace morvex {

int SystemCalls::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

int SystemCalls::openat(int dirFd, const char* name, int flags, mode_t mode) {
    return ::openat(dirFd, name, flags, mode);
}

// Passed on without a retry, like the writes below: a short count or EINTR reaches the caller.
ssize_t SystemCalls::read(int fd, void* buffer, size_t size) {
    return ::read(fd, buffer, size);
}

ssize_t SystemCalls::write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

ssize_t SystemCalls::pwrite(int fd, const void* data, size_t size, off_t offset) {
    return ::pwrite(fd, data, size, offset);
}

int SystemCalls::ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}

int SystemCalls::fsync(int fd) {
    return ::fsync(fd);
}

int SystemCalls::close(int fd) {
    return ::close(fd);
}

int SystemCalls::dup(int fd) {
    // The 0 sets no lower bound, so the copy gets the lowest free number. Only EINVAL leads to
    // plain dup; another failure, such as EMFILE, comes back as -1.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // A system that knows no F_DUPFD_CLOEXEC (the web build's) runs no other program anyway.
    return copy < 0 && errno == EINVAL ? ::dup(fd) : copy;
}

int SystemCalls::fstat(int fd, struct stat* st) {
    return ::fstat(fd, st);
}

int SystemCalls::fstatat(int dirFd, const char* name, struct stat* st, int flags) {
    return ::fstatat(dirFd, name, st, flags);
}

int SystemCalls::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

int SystemCalls::fchown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}

int SystemCalls::renameat(int fromDirFd, const char* from, int toDirFd, const char* to) {
    return ::renameat(fromDirFd, from, toDirFd, to);
}

int SystemCalls::unlinkat(int dirFd, const char* name, int flags) {
    return ::unlinkat(dirFd, name, flags);
}

int SystemCalls::flock(int fd, int operation) {
    return ::flock(fd, operation);
}

// A system without extended attributes (the web build's) has none to carry.
ssize_t SystemCalls::flistxattr(int fd, char* names, size_t size) {
#ifdef MORVEX_HAVE_XATTR
    return ::flistxattr(fd, names, size);
#else
    (void)fd, (void)names, (void)size;
    errno = ENOTSUP;
    return -1;
#endif
}

ssize_t SystemCalls::fgetxattr(int fd, const char* name, void* value, size_t size) {
#ifdef MORVEX_HAVE_XATTR
    return ::fgetxattr(fd, name, value, size);
#else
    (void)fd, (void)name, (void)value, (void)size;
    errno = ENOTSUP;
    return -1;
#endif
}

int SystemCalls::clearNonBlocking(int fd) {
    // F_SETFL replaces the whole set of status flags, so the current ones are read first;
    // otherwise O_APPEND, for one, would be lost. Duplicates of fd share these flags and turn
    // blocking with it.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// The target is not zero-terminated: the returned count is its only length, and a count equal to
// size may mean it was cut short.
ssize_t SystemCalls::readlink(const char* path, char* buffer, size_t size) {
    return ::readlink(path, buffer, size);
}

ssize_t SystemCalls::getrandom(void* buffer, size_t size, unsigned flags) {
    (void)flags;  // the file services ask for the default source only
    // getentropy is in every C library the game is built with, the web build's too, which lacks
    // getrandom; it gives at most 256 bytes a call.
    auto* at = static_cast<unsigned char*>(buffer);
    // A size of 600 takes three calls, for 256, 256 and 88 bytes; a size of 0 takes none and
    // returns 0.
    for (size_t done = 0; done < size;) {
        const size_t n = std::min<size_t>(size - done, 256);
        // A failure gives up the whole request, even if earlier rounds filled part of the buffer,
        // so a short count is never returned.
        if (::getentropy(at + done, n) != 0) return -1;
        done += n;
    }
    return static_cast<ssize_t>(size);
}

bool SystemCalls::listDirectory(int dirFd, std::vector<std::string>& names) {
    // closedir closes the descriptor under its stream, so the stream gets a copy. The copy shares
    // its read position with dirFd, hence the rewind: without it a second listing would start
    // where the first ended.
    const int own = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return false;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Adds to what names already holds, in the order the directory gives, unsorted.
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

}  // namespace morvex
