// SPDX-License-Identifier: GPL-2.0-or-later
// System calls for the file services that fail on demand and keep a log: the nth call of one
// step fails with a chosen errno, and every call is otherwise the real one.
#pragma once
#include <fcntl.h>
#include <signal.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/system_calls.h"

namespace morvex::testing {

// The steps of reading and writing a file, by the system call that makes each: Create opens the
// file for writing, NewFile creates the new file beside it, Flush flushes a file being written
// and FlushDirectory anything else (the directory after the rename).
enum class FileStep : uint8_t {
    Create,
    NewFile,
    Write,
    Flush,
    Close,
    Rename,
    FlushDirectory,
    Open,
    Read
};

inline const char* nameOf(FileStep step) {
    static const char* const names[] = {"create", "new file",        "write", "flush", "close",
                                        "rename", "flush directory", "open",  "read"};
    return names[static_cast<int>(step)];
}

// The given step fails with errnoValue on its nth occurrence (from 1).
struct FileFault {
    FileStep step = FileStep::Write;
    int occurrence = 1;
    int errnoValue = ENOSPC;
};

class FaultySystemCalls : public SystemCalls {
  public:
    void inject(std::optional<FileFault> fault) {
        fault_ = fault;
        count_ = 0;
    }
    // The fault kills the process instead, as a player's kill or a power cut would.
    void killAtFault() { kill_ = true; }
    // Every step taken so far, by name; a new file's creation names its flags too.
    const std::vector<std::string>& log() const { return log_; }
    void clearLog() { log_.clear(); }

    int open(const char* path, int flags, mode_t mode) override {
        const bool writing = (flags & O_ACCMODE) != O_RDONLY;
        if (!writing && (flags & O_DIRECTORY)) return SystemCalls::open(path, flags, mode);
        if (fails(writing ? FileStep::Create : FileStep::Open)) return -1;
        const int fd = SystemCalls::open(path, flags, mode);
        if (fd >= 0 && writing) writers_.insert(fd);
        return fd;
    }
    int openat(int dirFd, const char* name, int flags, mode_t mode) override {
        if (!(flags & O_CREAT)) return SystemCalls::openat(dirFd, name, flags, mode);
        if (fails(FileStep::NewFile, (flags & O_EXCL) ? " exclusive" : "")) return -1;
        const int fd = SystemCalls::openat(dirFd, name, flags, mode);
        if (fd >= 0) writers_.insert(fd);
        return fd;
    }
    ssize_t read(int fd, void* buffer, size_t size) override {
        return fails(FileStep::Read) ? -1 : SystemCalls::read(fd, buffer, size);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        return fails(FileStep::Write) ? -1 : SystemCalls::write(fd, data, size);
    }
    int fchmod(int fd, mode_t mode) override {
        log_.push_back("mode " + std::to_string(mode & 07777));
        return SystemCalls::fchmod(fd, mode);
    }
    int fsync(int fd) override {
        if (fails(writers_.count(fd) ? FileStep::Flush : FileStep::FlushDirectory)) return -1;
        return SystemCalls::fsync(fd);
    }
    // Only the close of a file being written counts as a step of writing it. A failing close
    // still releases the descriptor, as the system's does.
    int close(int fd) override {
        const bool fail = writers_.erase(fd) > 0 && fails(FileStep::Close);
        const int result = SystemCalls::close(fd);
        return fail ? -1 : result;
    }
    int renameat(int fromDirFd, const char* from, int toDirFd, const char* to) override {
        if (fails(FileStep::Rename)) return -1;
        return SystemCalls::renameat(fromDirFd, from, toDirFd, to);
    }

  private:
    bool fails(FileStep step, const char* detail = "") {
        log_.push_back(std::string(nameOf(step)) + detail);
        if (!fault_ || fault_->step != step || ++count_ != fault_->occurrence) return false;
        if (kill_) ::raise(SIGKILL);
        errno = fault_->errnoValue;
        return true;
    }

    std::optional<FileFault> fault_;
    int count_ = 0;
    bool kill_ = false;
    std::set<int> writers_;
    std::vector<std::string> log_;
};

}  // namespace morvex::testing
