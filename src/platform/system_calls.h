// SPDX-License-Identifier: GPL-2.0-or-later
// The system calls that the file services make, behind one seam: the real calls by default, and
// a test (or a fuzzer) can pass a set of its own. Each returns and sets errno as the system call
// of its name does.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace morvex {

class SystemCalls {
  public:
    virtual ~SystemCalls() = default;

    virtual int open(const char* path, int flags, mode_t mode);
    virtual int openat(int dirFd, const char* name, int flags, mode_t mode);
    virtual ssize_t read(int fd, void* buffer, size_t size);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual ssize_t pwrite(int fd, const void* data, size_t size, off_t offset);
    virtual int ftruncate(int fd, off_t length);
    virtual int fsync(int fd);
    virtual int close(int fd);
    // A second descriptor of the same open file, with its lock, closed on exec.
    virtual int dup(int fd);
    virtual int fstat(int fd, struct stat* st);
    virtual int fstatat(int dirFd, const char* name, struct stat* st, int flags);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int renameat(int fromDirFd, const char* from, int toDirFd, const char* to);
    virtual int unlinkat(int dirFd, const char* name, int flags);
    virtual int flock(int fd, int operation);
    // The extended attributes of an open file (its ACL among them): names, each ending in a 0
    // byte, and the value of one. ENOTSUP where the system keeps none.
    virtual ssize_t flistxattr(int fd, char* names, size_t size);
    virtual ssize_t fgetxattr(int fd, const char* name, void* value, size_t size);
    // Takes O_NONBLOCK off the open file's flags.
    virtual int clearNonBlocking(int fd);
    virtual ssize_t readlink(const char* path, char* buffer, size_t size);
    virtual ssize_t getrandom(void* buffer, size_t size, unsigned flags);
    // The names in the directory open as dirFd (without "." and ".."); false with errno set when
    // it cannot be read. The descriptor stays open and usable.
    virtual bool listDirectory(int dirFd, std::vector<std::string>& names);
};

}  // namespace morvex
