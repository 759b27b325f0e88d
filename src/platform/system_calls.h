// The system calls that the file services make, behind one seam: the real calls by default, and
// a test can pass a set of its own that fails any of them. Each returns and sets errno as the
// system call of its name does.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

namespace morvex {

class SystemCalls {
  public:
    virtual ~SystemCalls() = default;

    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t read(int fd, void* buffer, size_t size);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int fstat(int fd, struct stat* st);
    virtual int lstat(const char* path, struct stat* st);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
    // As realpath with a buffer of PATH_MAX bytes.
    virtual char* realpath(const char* path, char* resolved);
};

}  // namespace morvex
