// SPDX-License-Identifier: GPL-2.0-or-later
// System calls for the file services that keep every file in memory: one directory, plain
// files in it, and descriptors that read, write, lock and rename them. A replay in the window
// saves through them, and a fuzz target runs millions of loads and saves, without writing to a
// disk or leaving anything behind.
#pragma once
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_calls.h"

namespace morvex {

class MemoryFiles : public SystemCalls {
  public:
    // directory: the one directory there is, an absolute path without a trailing slash. No
    // such directory needs to exist on the disk: better that it does not, so that a call that
    // missed this set and went to the real system fails instead of touching a real file.
    explicit MemoryFiles(std::string directory) : directory_(std::move(directory)) {}

    // Forgets every file and closes every descriptor; the names drawn at random start again.
    void clear() {
        files_.clear();
        open_.clear();
        nextFd_ = kFirstFd;
        nextInode_ = 1;
        random_ = 0;
    }
    void put(const std::string& name, const uint8_t* data, size_t size) {
        files_[name] = newFile(Bytes(data, data + size), 0644);
    }
    // The bytes of a file, or null when there is none of that name.
    const std::vector<uint8_t>* find(const std::string& name) const {
        const auto it = files_.find(name);
        return it == files_.end() ? nullptr : &it->second->data;
    }
    // The names of the files in the directory, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : files_) out.push_back(entry.first);
        return out;
    }
    size_t openCount() const { return open_.size(); }

    int open(const char* path, int flags, mode_t mode) override {
        const std::string p = path;
        if (p == directory_) return openDirectory(flags);
        const size_t slash = p.rfind('/');
        if (slash == std::string::npos || p.compare(0, slash, directory_) != 0 ||
            slash != directory_.size())
            return fail(ENOENT);
        return openFile(p.substr(slash + 1), flags, mode);
    }
    int openat(int dirFd, const char* name, int flags, mode_t mode) override {
        if (!isDirectory(dirFd)) return fail(EBADF);
        if (std::strchr(name, '/')) return fail(ENOENT);
        return openFile(name, flags, mode);
    }
    ssize_t read(int fd, void* buffer, size_t size) override {
        Open* o = descriptor(fd);
        if (!o) return fail(EBADF);
        if (!o->file) return fail(EISDIR);
        const Bytes& data = o->file->data;
        const size_t n = o->pos < data.size() ? std::min(size, data.size() - o->pos) : 0;
        if (n) std::memcpy(buffer, data.data() + o->pos, n);
        o->pos += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(int fd, const void* bytes, size_t size) override {
        Open* o = descriptor(fd);
        if (!o || !o->writing) return fail(EBADF);
        Bytes& data = o->file->data;
        if (o->append) o->pos = data.size();
        if (data.size() < o->pos + size) data.resize(o->pos + size);
        if (size) std::memcpy(data.data() + o->pos, bytes, size);
        o->pos += size;
        return static_cast<ssize_t>(size);
    }
    ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) override {
        Open* o = descriptor(fd);
        if (!o || !o->writing) return fail(EBADF);
        if (!o->file) return fail(EISDIR);
        if (offset < 0) return fail(EINVAL);
        Bytes& data = o->file->data;
        const size_t at = static_cast<size_t>(offset);
        if (data.size() < at + size) data.resize(at + size);
        if (size) std::memcpy(data.data() + at, bytes, size);
        return static_cast<ssize_t>(size);
    }
    int ftruncate(int fd, off_t length) override {
        Open* o = descriptor(fd);
        if (!o) return fail(EBADF);
        if (!o->writing || length < 0) return fail(EINVAL);
        o->file->data.resize(static_cast<size_t>(length));
        return 0;
    }
    int fsync(int fd) override { return descriptor(fd) ? 0 : fail(EBADF); }
    int close(int fd) override {
        const auto it = open_.find(fd);
        if (it == open_.end()) return fail(EBADF);
        const std::shared_ptr<File> file = it->second.file;
        const int description = it->second.description;
        open_.erase(it);
        // A lock belongs to the open file, which lasts while one of its descriptors does.
        const bool lastOfIt = std::none_of(open_.begin(), open_.end(), [&](const auto& e) {
            return e.second.description == description;
        });
        if (file && lastOfIt && file->lockedBy == description) file->lockedBy = -1;
        return 0;
    }
    int dup(int fd) override {
        Open* o = descriptor(fd);
        if (!o) return fail(EBADF);
        Open copy = *o;
        return add(std::move(copy), false);
    }
    int fstat(int fd, struct stat* st) override {
        const Open* o = descriptor(fd);
        if (!o) return fail(EBADF);
        describe(o->file.get(), st);
        return 0;
    }
    int fstatat(int dirFd, const char* name, struct stat* st, int) override {
        const std::string prefix = directory_ + "/";
        if (dirFd == AT_FDCWD && std::strncmp(name, prefix.c_str(), prefix.size()) == 0)
            name += prefix.size();
        else if (!isDirectory(dirFd))
            return fail(EBADF);
        const auto it = files_.find(name);
        if (it == files_.end()) return fail(ENOENT);
        describe(it->second.get(), st);
        return 0;
    }
    int fchmod(int fd, mode_t mode) override {
        Open* o = descriptor(fd);
        if (!o) return fail(EBADF);
        if (o->file) o->file->mode = mode & 07777;
        return 0;
    }
    int fchown(int fd, uid_t owner, gid_t group) override {
        Open* o = descriptor(fd);
        if (!o) return fail(EBADF);
        if (o->file && owner != static_cast<uid_t>(-1)) o->file->owner = owner;
        if (o->file && group != static_cast<gid_t>(-1)) o->file->group = group;
        return 0;
    }
    int renameat(int fromDirFd, const char* from, int toDirFd, const char* to) override {
        if (!isDirectory(fromDirFd) || !isDirectory(toDirFd)) return fail(EBADF);
        const auto it = files_.find(from);
        if (it == files_.end()) return fail(ENOENT);
        std::shared_ptr<File> file = it->second;
        files_.erase(it);
        files_[to] = std::move(file);
        return 0;
    }
    int unlinkat(int dirFd, const char* name, int flags) override {
        if (!isDirectory(dirFd)) return fail(EBADF);
        if (flags & AT_REMOVEDIR) return fail(files_.count(name) ? ENOTDIR : ENOENT);
        return files_.erase(name) ? 0 : fail(ENOENT);
    }
    int flock(int fd, int operation) override {
        Open* o = descriptor(fd);
        if (!o) return fail(EBADF);
        if (!o->file) return 0;
        File& file = *o->file;
        if (operation & LOCK_UN) {
            if (file.lockedBy == o->description) file.lockedBy = -1;
            return 0;
        }
        // One program, so a wait for a lock that is held would never end.
        if (file.lockedBy >= 0 && file.lockedBy != o->description) return fail(EWOULDBLOCK);
        file.lockedBy = o->description;
        return 0;
    }
    // No file here has an extended attribute.
    ssize_t flistxattr(int fd, char*, size_t) override { return descriptor(fd) ? 0 : fail(EBADF); }
    ssize_t fgetxattr(int fd, const char*, void*, size_t) override {
        return fail(descriptor(fd) ? ENODATA : EBADF);
    }
    int clearNonBlocking(int fd) override { return descriptor(fd) ? 0 : fail(EBADF); }
    // Only "/proc/self/fd/N", as the kernel gives it: the file's path, or the path it had with
    // " (deleted)" after it when it has no name any more.
    ssize_t readlink(const char* path, char* buffer, size_t size) override {
        const std::string prefix = "/proc/self/fd/";
        const std::string p = path;
        if (p.compare(0, prefix.size(), prefix) != 0) return fail(ENOENT);
        const Open* o = descriptor(std::atoi(p.c_str() + prefix.size()));
        if (!o) return fail(ENOENT);
        std::string target = directory_;
        if (o->file) {
            const auto named = std::find_if(files_.begin(), files_.end(),
                                            [&](const auto& e) { return e.second == o->file; });
            target += "/" + (named != files_.end() ? named->first : o->name + " (deleted)");
        }
        const size_t n = std::min(size, target.size());
        std::memcpy(buffer, target.data(), n);
        return static_cast<ssize_t>(n);
    }
    // The same numbers after every clear, so that a finding replays as it was found.
    ssize_t getrandom(void* buffer, size_t size, unsigned) override {
        auto* out = static_cast<uint8_t*>(buffer);
        for (size_t i = 0; i < size; ++i) {
            random_ = random_ * 6364136223846793005ULL + 1442695040888963407ULL;
            out[i] = static_cast<uint8_t>(random_ >> 56);
        }
        return static_cast<ssize_t>(size);
    }
    bool listDirectory(int dirFd, std::vector<std::string>& names) override {
        if (!isDirectory(dirFd)) {
            errno = EBADF;
            return false;
        }
        names = this->names();
        return true;
    }

  private:
    using Bytes = std::vector<uint8_t>;
    struct File {
        Bytes data;
        ino_t inode;
        mode_t mode;
        uid_t owner;
        gid_t group;
        int lockedBy = -1;  // the open file that holds its lock
    };
    struct Open {
        std::shared_ptr<File> file;  // null: the directory
        std::string name;            // the name it was opened by
        size_t pos = 0;
        bool writing = false;
        bool append = false;
        int description = -1;  // the open file, which a dup shares
    };

    static int fail(int err) {
        errno = err;
        return -1;
    }
    std::shared_ptr<File> newFile(Bytes data, mode_t mode) {
        return std::make_shared<File>(
            File{std::move(data), nextInode_++, mode, ::geteuid(), ::getegid()});
    }
    int openDirectory(int flags) {
        if ((flags & O_ACCMODE) != O_RDONLY) return fail(EISDIR);
        return add(Open{nullptr, "", 0, false, false});
    }
    int openFile(const std::string& name, int flags, mode_t mode) {
        if (name.empty()) return fail(ENOENT);
        auto it = files_.find(name);
        if (flags & O_DIRECTORY) return fail(it != files_.end() ? ENOTDIR : ENOENT);
        if (it != files_.end() && (flags & O_CREAT) && (flags & O_EXCL)) return fail(EEXIST);
        if (it == files_.end()) {
            if (!(flags & O_CREAT)) return fail(ENOENT);
            it = files_.emplace(name, newFile({}, mode & 0755)).first;
        }
        const bool writing = (flags & O_ACCMODE) != O_RDONLY;
        if (writing && (flags & O_TRUNC)) it->second->data.clear();
        return add(Open{it->second, name, 0, writing, (flags & O_APPEND) != 0});
    }
    int add(Open o, bool newDescription = true) {
        const int fd = nextFd_++;
        if (newDescription) o.description = fd;
        open_[fd] = std::move(o);
        return fd;
    }
    Open* descriptor(int fd) {
        const auto it = open_.find(fd);
        return it == open_.end() ? nullptr : &it->second;
    }
    bool isDirectory(int fd) {
        const Open* o = descriptor(fd);
        return o && !o->file;
    }
    void describe(const File* file, struct stat* st) const {
        *st = {};
        st->st_dev = kDevice;
        st->st_ino = file ? file->inode : 0;
        st->st_mode = file ? S_IFREG | file->mode : S_IFDIR | 0755;
        st->st_nlink = file ? 1 : 2;
        st->st_uid = file ? file->owner : ::geteuid();
        st->st_gid = file ? file->group : ::getegid();
        st->st_size = file ? static_cast<off_t>(file->data.size()) : 0;
    }

    static constexpr dev_t kDevice = 0x6d66;
    // Far above the real descriptors, so that one of them is never mistaken for ours.
    static constexpr int kFirstFd = 1 << 20;
    std::string directory_;
    std::map<std::string, std::shared_ptr<File>> files_;  // by name in the directory
    std::map<int, Open> open_;
    int nextFd_ = kFirstFd;
    ino_t nextInode_ = 1;
    uint64_t random_ = 0;
};

}  // namespace morvex
