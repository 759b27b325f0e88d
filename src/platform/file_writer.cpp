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
// Another save's clean-up may take a new file in the moment between its creation and its lock,
// and remove it; the save then makes another.
constexpr int kNewFileAttempts = 4;
constexpr int kAttributeAttempts = 4;

// A rename that the file system refuses where writing in place still works: a file bind-mounted
// on its own (EBUSY), a file system that renames nothing over a file, as FUSE and network mounts
// may (EXDEV, EPERM, EACCES, ENOTSUP, EINVAL), another user's file in a sticky directory (EPERM).
bool renameRefused(int err) {
    return err == EBUSY || err == EXDEV || err == EPERM || err == EACCES || err == ENOTSUP ||
           err == EOPNOTSUPP || err == EINVAL;
}

// No room for a second copy of the file, where the old one's room may still hold the new.
bool outOfRoom(int err) {
    return err == ENOSPC || err == EDQUOT;
}

// The names of an open file's extended attributes, one after another with a 0 byte after each.
bool attributeNames(SystemCalls& calls, int fd, std::string& names) {
    for (int attempt = 0; attempt < kAttributeAttempts; ++attempt) {
        const ssize_t size = calls.flistxattr(fd, nullptr, 0);
        if (size < 0) {
            names.clear();
            return errno == ENOTSUP || errno == EOPNOTSUPP;
        }
        names.assign(static_cast<size_t>(size), '\0');
        const ssize_t got = size == 0 ? 0 : calls.flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;  // ERANGE: one was added meanwhile
    }
    return false;
}

// The value of one extended attribute; false when the file has none of that name.
bool attributeValue(SystemCalls& calls, int fd, const char* name, std::string& value) {
    for (int attempt = 0; attempt < kAttributeAttempts; ++attempt) {
        const ssize_t size = calls.fgetxattr(fd, name, nullptr, 0);
        if (size < 0) return false;
        value.assign(static_cast<size_t>(size), '\0');
        const ssize_t got = size == 0 ? 0 : calls.fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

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
    // A device or a pipe is written as it is, and waited for like any file. A regular file is
    // not emptied here: what it holds stays until the new contents are all there.
    if (!S_ISREG(target.st_mode) && calls_.clearNonBlocking(fd) != 0)
        return fail(WriteStep::Open, errno);
    return std::nullopt;
}

std::optional<WriteFailure> FileWriter::write(const char* data, size_t size) {
    if (targetFd_ < 0) return WriteFailure{WriteStep::Write, EBADF};
    content_.append(data, size);
    return std::nullopt;
}

std::optional<WriteFailure> FileWriter::commit() {
    if (targetFd_ < 0) return WriteFailure{WriteStep::Close, EBADF};
    struct stat target {};
    if (calls_.fstat(targetFd_, &target) != 0) return fail(WriteStep::Write, errno);
    const bool regular = S_ISREG(target.st_mode);
    if (regular && target.st_nlink == 1 && findDirectory(target)) {
        WriteFailure failure{WriteStep::Write, 0};
        switch (replace(target, failure)) {
            case Outcome::Replaced:
                abandon();
                return std::nullopt;
            case Outcome::Failed:
                return fail(failure.step, failure.errnoValue);
            case Outcome::InPlace:
                break;
        }
    }
    return writeInPlace(regular);
}

FileWriter::Outcome FileWriter::replace(const struct stat& target, WriteFailure& failure) {
    removeLeftovers();
    if (!createNewFile()) return Outcome::InPlace;
    if (!carriesTheOldFile(target)) {
        dropNewFile();
        return Outcome::InPlace;
    }
    if (const auto failed = writeAllAt(newFd_, true)) {
        if (outOfRoom(failed->errnoValue)) {
            dropNewFile();
            return Outcome::InPlace;
        }
        failure = *failed;
        return Outcome::Failed;
    }
    if (calls_.fsync(newFd_) != 0) {
        failure = {WriteStep::Flush, errno};
        return Outcome::Failed;
    }
    // The lock stays with newLockFd_.
    const int closed = calls_.close(newFd_);
    newFd_ = -1;
    if (closed != 0) {
        failure = {WriteStep::Close, errno};
        return Outcome::Failed;
    }
    if (calls_.renameat(directoryFd_, newName_.c_str(), directoryFd_, baseName_.c_str()) != 0) {
        if (renameRefused(errno)) {
            dropNewFile();
            return Outcome::InPlace;
        }
        failure = {WriteStep::Rename, errno};
        return Outcome::Failed;
    }
    newName_.clear();
    createdTarget_ = false;
    // Some file systems cannot flush a directory and say so with EINVAL; the rename then is as
    // safe as they make it.
    if (calls_.fsync(directoryFd_) != 0 && errno != EINVAL) {
        failure = {WriteStep::FlushDirectory, errno};
        return Outcome::Failed;
    }
    return Outcome::Replaced;
}

bool FileWriter::createNewFile() {
    for (int attempt = 0; attempt < kNewFileAttempts; ++attempt) {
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
        const int lockFd = calls_.dup(fd);
        if (lockFd < 0) {
            calls_.unlinkat(directoryFd_, name.c_str(), 0);
            calls_.close(fd);
            return false;
        }
        // Held from here until renamed. A clean-up that took it first has it locked, or has
        // removed it already: its name then no longer leads to it. A file system without
        // locks leaves only the second check.
        const bool locked = calls_.flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        struct stat own {
        }, named{};
        if (locked && calls_.fstat(fd, &own) == 0 &&
            calls_.fstatat(directoryFd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            own.st_dev == named.st_dev && own.st_ino == named.st_ino) {
            newFd_ = fd;
            newLockFd_ = lockFd;
            newName_ = name;
            return true;
        }
        calls_.close(lockFd);
        calls_.close(fd);
    }
    return false;
}

// A replacement must not take the file over: where the new file cannot have the old one's owner
// and group (a saver may give a file only to himself and his own groups), or would lose an ACL
// entry or an extended attribute, the file is written in place instead.
bool FileWriter::carriesTheOldFile(const struct stat& target) {
    struct stat made {};
    if (calls_.fstat(newFd_, &made) != 0) return false;
    // The owner first: a change of owner clears the set-id bits that the mode then gives.
    if ((made.st_uid != target.st_uid || made.st_gid != target.st_gid) &&
        calls_.fchown(newFd_, target.st_uid, target.st_gid) != 0)
        return false;
    if (calls_.fchmod(newFd_, target.st_mode & 07777) != 0) return false;
    return sameAttributes();
}

// Every extended attribute of the old file (an ACL is one) is on the new one, with its value.
bool FileWriter::sameAttributes() {
    std::string names;
    if (!attributeNames(calls_, targetFd_, names)) return false;
    for (size_t at = 0; at < names.size();) {
        const size_t end = names.find('\0', at);
        const std::string name = names.substr(at, end == std::string::npos ? end : end - at);
        if (end == std::string::npos) return false;
        at = end + 1;
        std::string old, made;
        if (!attributeValue(calls_, targetFd_, name.c_str(), old) ||
            !attributeValue(calls_, newFd_, name.c_str(), made) || old != made)
            return false;
    }
    return true;
}

// Removed while it is still locked, so that no clean-up meets it half gone.
void FileWriter::dropNewFile() {
    if (!newName_.empty()) calls_.unlinkat(directoryFd_, newName_.c_str(), 0);
    newName_.clear();
    if (newFd_ >= 0) calls_.close(newFd_);
    newFd_ = -1;
    if (newLockFd_ >= 0) calls_.close(newLockFd_);
    newLockFd_ = -1;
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

// The whole content in one call (more only when the system takes less), at the start of the
// file for a regular one.
std::optional<WriteFailure> FileWriter::writeAllAt(int fd, bool positioned) {
    size_t done = 0;
    while (done < content_.size()) {
        const char* at = content_.data() + done;
        const size_t left = content_.size() - done;
        const ssize_t put = positioned ? calls_.pwrite(fd, at, left, static_cast<off_t>(done))
                                       : calls_.write(fd, at, left);
        if (put < 0) {
            if (errno == EINTR) continue;
            return WriteFailure{WriteStep::Write, errno};
        }
        if (put == 0) return WriteFailure{WriteStep::Write, ENOSPC};
        done += static_cast<size_t>(put);
    }
    return std::nullopt;
}

// Over the old contents, then cut to the new length: a kill or a size limit in between leaves
// the new table with at most the old one's tail after it, never an emptied file.
std::optional<WriteFailure> FileWriter::writeInPlace(bool regular) {
    if (const auto failed = writeAllAt(targetFd_, regular))
        return fail(failed->step, failed->errnoValue);
    if (regular) {
        if (calls_.ftruncate(targetFd_, static_cast<off_t>(content_.size())) != 0)
            return fail(WriteStep::Write, errno);
        if (calls_.fsync(targetFd_) != 0) return fail(WriteStep::Flush, errno);
    }
    const int closed = calls_.close(targetFd_);
    const int err = errno;
    targetFd_ = -1;  // a failed close still releases the descriptor
    createdTarget_ = false;
    abandon();
    if (closed != 0) return WriteFailure{WriteStep::Close, err};
    return std::nullopt;
}

WriteFailure FileWriter::fail(WriteStep step, int errnoValue) {
    abandon();
    return {step, errnoValue};
}

void FileWriter::abandon() {
    dropNewFile();
    // A file that this save created, in a directory it knows, goes again: nothing is left.
    if (createdTarget_ && directoryFd_ >= 0) calls_.unlinkat(directoryFd_, baseName_.c_str(), 0);
    createdTarget_ = false;
    if (targetFd_ >= 0) calls_.close(targetFd_);
    targetFd_ = -1;
    if (directoryFd_ >= 0) calls_.close(directoryFd_);
    directoryFd_ = -1;
    baseName_.clear();
    content_.clear();
}

}  // namespace morvex
