// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/file_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

namespace morvex {

namespace {

// An open for writing never waits: a named pipe without a reader fails at once instead of
// holding the program until one comes.
constexpr int kWriteFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr size_t kRandomBytes = 8;
constexpr const char* kNewSuffix = ".new";

bool isHex(const std::string& s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return !s.empty();
}

bool isDigits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// ".NAME.<16 hex digits>.new", and ".NAME.<pid>.<n>.tmp" of the saves of earlier versions.
bool FileWriter::isNewFileName(const std::string& name, const std::string& base) {
    const std::string prefix = "." + base + ".";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string rest = name.substr(prefix.size());
    if (endsWith(rest, kNewSuffix)) {
        const std::string random = rest.substr(0, rest.size() - 4);
        return random.size() == 2 * kRandomBytes && isHex(random);
    }
    if (!endsWith(rest, ".tmp")) return false;
    const std::string middle = rest.substr(0, rest.size() - 4);
    const size_t dot = middle.find('.');
    return dot != std::string::npos && isDigits(middle.substr(0, dot)) &&
           isDigits(middle.substr(dot + 1));
}

std::optional<WriteFailure> FileWriter::open(const std::string& path) {
    abandon();
    int fd = calls_.open(path.c_str(), kWriteFlags, 0);
    if (fd < 0 && errno == ENOENT) {
        fd = calls_.open(path.c_str(), kWriteFlags | O_CREAT, 0666);
        createdTarget_ = fd >= 0;
    }
    if (fd < 0) return fail(WriteStep::Open, errno);
    targetFd_ = fd;
    struct stat target {};
    if (calls_.fstat(fd, &target) != 0) return fail(WriteStep::Open, errno);
    const bool regular = S_ISREG(target.st_mode);
    if (regular && target.st_nlink == 1 && prepareReplacement(target)) return std::nullopt;
    // In place: a regular file is emptied first, as creating it anew would; a device or a pipe
    // is written as it is, and waited for like any file.
    if (regular && calls_.ftruncate(fd, 0) != 0) return fail(WriteStep::Open, errno);
    if (!regular && calls_.clearNonBlocking(fd) != 0) return fail(WriteStep::Open, errno);
    return std::nullopt;
}

// The directory that holds the file itself (a link's target, not the link), found from the open
// file so that nothing can be swapped in between.
bool FileWriter::findDirectory(const struct stat& target) {
    char path[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(targetFd_);
    const ssize_t n = calls_.readlink(self.c_str(), path, sizeof path - 1);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path - 1 || path[0] != '/') return false;
    const std::string real(path, static_cast<size_t>(n));
    const size_t slash = real.rfind('/');
    baseName_ = real.substr(slash + 1);
    const std::string directory = slash == 0 ? "/" : real.substr(0, slash);
    directoryFd_ = calls_.open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (directoryFd_ < 0) return false;
    struct stat named {};
    if (calls_.fstatat(directoryFd_, baseName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == target.st_dev && named.st_ino == target.st_ino)
        return true;
    calls_.close(directoryFd_);
    directoryFd_ = -1;
    return false;
}

bool FileWriter::prepareReplacement(const struct stat& target) {
    if (!findDirectory(target)) return false;
    removeLeftovers();
    unsigned char random[kRandomBytes];
    if (calls_.getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        return false;
    std::string name = "." + baseName_ + ".";
    for (unsigned char b : random) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        name += hex;
    }
    name += kNewSuffix;
    // O_EXCL: the name is ours alone, never something planted there first.
    const int fd = calls_.openat(directoryFd_, name.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    newFd_ = fd;
    newName_ = name;
    // Marks the new file as in use, so that another run's clean-up leaves it alone.
    calls_.flock(fd, LOCK_EX | LOCK_NB);
    // The owner first: a change of owner clears the set-id bits that the mode may then give.
    if (calls_.fchown(fd, target.st_uid, target.st_gid) != 0)
        calls_.fchown(fd, static_cast<uid_t>(-1), target.st_gid);
    if (calls_.fchmod(fd, target.st_mode & 07777) != 0) {
        calls_.close(newFd_);
        newFd_ = -1;
        calls_.unlinkat(directoryFd_, newName_.c_str(), 0);
        newName_.clear();
        return false;
    }
    return true;
}

// New files of this file that an earlier run left behind when it was killed: regular files of
// ours that nobody holds any more.
void FileWriter::removeLeftovers() {
    std::vector<std::string> names;
    if (!calls_.listDirectory(directoryFd_, names)) return;
    for (const std::string& name : names) {
        if (!isNewFileName(name, baseName_)) continue;
        const int fd = calls_.openat(directoryFd_, name.c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
        if (fd < 0) continue;
        struct stat st {};
        if (calls_.fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            calls_.flock(fd, LOCK_EX | LOCK_NB) == 0)
            calls_.unlinkat(directoryFd_, name.c_str(), 0);
        calls_.close(fd);
    }
}

std::optional<WriteFailure> FileWriter::write(const char* data, size_t size) {
    const int fd = replacing() ? newFd_ : targetFd_;
    while (size > 0) {
        const ssize_t put = calls_.write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return fail(WriteStep::Write, errno);
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return std::nullopt;
}

std::optional<WriteFailure> FileWriter::commit() {
    if (!replacing()) {
        struct stat st {};
        const bool regular = calls_.fstat(targetFd_, &st) == 0 && S_ISREG(st.st_mode);
        if (regular && calls_.fsync(targetFd_) != 0) return fail(WriteStep::Flush, errno);
        const int closed = calls_.close(targetFd_);
        targetFd_ = -1;  // a failed close still releases the descriptor
        createdTarget_ = false;
        if (closed != 0) return fail(WriteStep::Close, errno);
        return std::nullopt;
    }
    if (calls_.fsync(newFd_) != 0) return fail(WriteStep::Flush, errno);
    const int closed = calls_.close(newFd_);
    newFd_ = -1;
    if (closed != 0) return fail(WriteStep::Close, errno);
    if (calls_.renameat(directoryFd_, newName_.c_str(), directoryFd_, baseName_.c_str()) != 0)
        return fail(WriteStep::Rename, errno);
    newName_.clear();
    createdTarget_ = false;
    // Some file systems cannot flush a directory and say so with EINVAL; the rename then is as
    // safe as they make it.
    const bool flushed = calls_.fsync(directoryFd_) == 0 || errno == EINVAL;
    const int err = errno;
    abandon();
    if (!flushed) return WriteFailure{WriteStep::FlushDirectory, err};
    return std::nullopt;
}

WriteFailure FileWriter::fail(WriteStep step, int errnoValue) {
    abandon();
    return {step, errnoValue};
}

void FileWriter::abandon() {
    if (newFd_ >= 0) calls_.close(newFd_);
    newFd_ = -1;
    if (!newName_.empty()) calls_.unlinkat(directoryFd_, newName_.c_str(), 0);
    newName_.clear();
    // A file that this save created, in a directory it knows, goes again: nothing is left.
    if (createdTarget_ && directoryFd_ >= 0) calls_.unlinkat(directoryFd_, baseName_.c_str(), 0);
    createdTarget_ = false;
    if (targetFd_ >= 0) calls_.close(targetFd_);
    targetFd_ = -1;
    if (directoryFd_ >= 0) calls_.close(directoryFd_);
    directoryFd_ = -1;
    baseName_.clear();
}

}  // namespace morvex
