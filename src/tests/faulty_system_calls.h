// SPDX-License-Identifier: GPL-2.0-or-later
// System calls for the file services that fail on demand and keep a log: the nth call of one
// step fails with a chosen errno, and every call is otherwise the real one.
#pragma once
#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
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

// The given step fails with errnoValue on its nth occurrence (from 1) and the times - 1 that
// follow it; times 0: on every one from the nth on, as a disk that stays full.
struct FileFault {
    FileStep step = FileStep::Write;
    int occurrence = 1;
    int errnoValue = ENOSPC;
    int times = 1;
};

// An extended attribute, as flistxattr names it and fgetxattr gives its value.
struct Attribute {
    std::string name;
    std::string value;
};

class FaultySystemCalls : public SystemCalls {
  public:
    void inject(std::optional<FileFault> fault) {
        fault_ = fault;
        count_ = 0;
    }
    // The fault kills the process instead, as a player's kill or a power cut would.
    void killAtFault() { kill_ = true; }
    // Runs before every occurrence of the step, as the save reaches it.
    void onStep(FileStep step, std::function<void()> action) { actions_[step] = std::move(action); }
    // The file opened for writing (not a new file beside it) seems to have this owner and group
    // to fstat, as another user's would.
    void seemOwnedBy(uid_t owner, gid_t group) { seemingOwner_ = std::make_pair(owner, group); }
    // Changes of owner fail with errnoValue, as they do for a user who is not root.
    void refuseOwnerChanges(int errnoValue) { ownerChangeErrno_ = errnoValue; }
    // The file opened for writing seems to carry these extended attributes, and the new file none.
    void seemToCarry(std::vector<Attribute> attributes) { attributes_ = std::move(attributes); }
    // readlink of a descriptor answers this path, as if the file were elsewhere.
    void seemAt(std::string path) { seemingPath_ = std::move(path); }
    // Every step taken so far, by name; a new file's creation names its flags too.
    const std::vector<std::string>& log() const { return log_; }
    void clearLog() { log_.clear(); }

    int open(const char* path, int flags, mode_t mode) override {
        const bool writing = (flags & O_ACCMODE) != O_RDONLY;
        if (!writing && (flags & O_DIRECTORY)) return SystemCalls::open(path, flags, mode);
        if (fails(writing ? FileStep::Create : FileStep::Open)) return -1;
        const int fd = SystemCalls::open(path, flags, mode);
        if (fd >= 0 && writing) {
            writers_.insert(fd);
            targets_.insert(fd);
        }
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
    ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) override {
        return fails(FileStep::Write) ? -1 : SystemCalls::pwrite(fd, data, size, offset);
    }
    int fstat(int fd, struct stat* st) override {
        const int result = SystemCalls::fstat(fd, st);
        if (result == 0 && seemingOwner_ && targets_.count(fd)) {
            st->st_uid = seemingOwner_->first;
            st->st_gid = seemingOwner_->second;
        }
        return result;
    }
    int fchown(int fd, uid_t owner, gid_t group) override {
        log_.push_back("owner " + std::to_string(owner) + ":" + std::to_string(group));
        if (ownerChangeErrno_) {
            errno = ownerChangeErrno_;
            return -1;
        }
        return SystemCalls::fchown(fd, owner, group);
    }
    ssize_t flistxattr(int fd, char* names, size_t size) override {
        if (attributes_.empty()) return SystemCalls::flistxattr(fd, names, size);
        std::string all;
        if (targets_.count(fd))
            for (const Attribute& a : attributes_) all += a.name + '\0';
        return answer(all, names, size);
    }
    ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) override {
        if (attributes_.empty()) return SystemCalls::fgetxattr(fd, name, value, size);
        for (const Attribute& a : attributes_)
            if (targets_.count(fd) && a.name == name) return answer(a.value, value, size);
        errno = ENODATA;
        return -1;
    }
    ssize_t readlink(const char* path, char* buffer, size_t size) override {
        if (!seemingPath_) return SystemCalls::readlink(path, buffer, size);
        return answer(*seemingPath_, buffer, std::min(size, seemingPath_->size()));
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
        targets_.erase(fd);
        const bool fail = writers_.erase(fd) > 0 && fails(FileStep::Close);
        const int result = SystemCalls::close(fd);
        return fail ? -1 : result;
    }
    int renameat(int fromDirFd, const char* from, int toDirFd, const char* to) override {
        if (fails(FileStep::Rename)) return -1;
        return SystemCalls::renameat(fromDirFd, from, toDirFd, to);
    }

  private:
    // Copies text into a buffer as the xattr calls do: its size alone when size is 0.
    static ssize_t answer(const std::string& text, void* buffer, size_t size) {
        if (size == 0) return static_cast<ssize_t>(text.size());
        if (size < text.size()) {
            errno = ERANGE;
            return -1;
        }
        if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
        return static_cast<ssize_t>(text.size());
    }

    bool fails(FileStep step, const char* detail = "") {
        log_.push_back(std::string(nameOf(step)) + detail);
        if (const auto action = actions_.find(step); action != actions_.end()) action->second();
        if (!fault_ || fault_->step != step) return false;
        ++count_;
        const int last = fault_->occurrence + fault_->times - 1;
        if (count_ < fault_->occurrence || (fault_->times > 0 && count_ > last)) return false;
        if (kill_) ::raise(SIGKILL);
        errno = fault_->errnoValue;
        return true;
    }

    std::optional<FileFault> fault_;
    int count_ = 0;
    bool kill_ = false;
    std::set<int> writers_;
    std::set<int> targets_;
    std::map<FileStep, std::function<void()>> actions_;
    std::optional<std::pair<uid_t, gid_t>> seemingOwner_;
    int ownerChangeErrno_ = 0;
    std::vector<Attribute> attributes_;
    std::optional<std::string> seemingPath_;
    std::vector<std::string> log_;
};

}  // namespace morvex::testing
