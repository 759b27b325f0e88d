// System calls for the file services that fail on demand: the nth call of one kind fails with a
// chosen errno, and every other call is the real one.
#pragma once
#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>

#include "platform/system_calls.h"

namespace morvex::testing {

// The steps of reading and writing a file, by the system call that makes each.
enum class FileStep : uint8_t { Create, Write, Flush, Close, Rename, Open, Read };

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

    int open(const char* path, int flags, mode_t mode) override {
        const bool writing = (flags & O_ACCMODE) != O_RDONLY;
        if (fails(writing ? FileStep::Create : FileStep::Open)) return -1;
        const int fd = SystemCalls::open(path, flags, mode);
        if (fd >= 0 && writing) writers_.insert(fd);
        return fd;
    }
    ssize_t read(int fd, void* buffer, size_t size) override {
        return fails(FileStep::Read) ? -1 : SystemCalls::read(fd, buffer, size);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        return fails(FileStep::Write) ? -1 : SystemCalls::write(fd, data, size);
    }
    int fsync(int fd) override { return fails(FileStep::Flush) ? -1 : SystemCalls::fsync(fd); }
    // Only the close of a file being written counts as a step of writing it. A failing close
    // still releases the descriptor, as the system's does.
    int close(int fd) override {
        const bool fail = writers_.erase(fd) > 0 && fails(FileStep::Close);
        const int result = SystemCalls::close(fd);
        return fail ? -1 : result;
    }
    int rename(const char* from, const char* to) override {
        return fails(FileStep::Rename) ? -1 : SystemCalls::rename(from, to);
    }

  private:
    bool fails(FileStep step) {
        if (!fault_ || fault_->step != step || ++count_ != fault_->occurrence) return false;
        errno = fault_->errnoValue;
        return true;
    }

    std::optional<FileFault> fault_;
    int count_ = 0;
    std::set<int> writers_;
};

}  // namespace morvex::testing
