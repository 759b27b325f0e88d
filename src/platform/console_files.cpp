// SPDX-License-Identifier: GPL-2.0-or-later
// The text-file services. Reading goes straight to the file; writing goes through a FileWriter,
// so that a failed save costs the player nothing that writing the file in place would have kept.
#include "platform/console_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/host.h"
#include "platform/program_exit.h"

namespace morvex {

namespace {

// Fixed codes of the failing call sites, shown in the run-time error message.
enum Site : uint16_t {
    kSiteOpen = 0x0110,
    kSiteRead = 0x0134,
    kSiteReadNumber = 0x0158,
    kSiteCreate = 0x0210,
    kSiteWrite = 0x0234,
    kSiteFlush = 0x0258,
    kSiteClose = 0x027C,
    kSiteRename = 0x02A0,
    kSiteFlushDirectory = 0x02C4,
    kSiteStore = 0x02E8,
    kSiteNotOpen = 0x0300,
};

int errorNumberOf(int err, bool writing) {
    switch (err) {
        case ENOENT:
            return kErrorFileNotFound;
        case ENOTDIR:
            return kErrorPathNotFound;
        case EMFILE:
        case ENFILE:
            return kErrorTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        case EEXIST:
        case ELOOP:
            return kErrorAccessDenied;
        default:
            return writing ? kErrorDiskWrite : kErrorDiskRead;
    }
}

uint16_t siteOf(WriteStep step) {
    switch (step) {
        case WriteStep::Open:
            return kSiteCreate;
        case WriteStep::Write:
            return kSiteWrite;
        case WriteStep::Flush:
            return kSiteFlush;
        case WriteStep::Close:
            return kSiteClose;
        case WriteStep::Rename:
            return kSiteRename;
        case WriteStep::FlushDirectory:
            return kSiteFlushDirectory;
    }
    return kSiteWrite;
}

}  // namespace

ConsoleFiles::ConsoleFiles(Host& host, std::string directory, SystemCalls* calls)
    : host_(host), directory_(std::move(directory)), calls_(calls ? *calls : realCalls_) {}

ConsoleFiles::~ConsoleFiles() {
    if (fd_ >= 0) calls_.close(fd_);
    unlockFile();
}

std::string ConsoleFiles::pathOf(std::string_view name) const {
    std::string path = directory_.empty() ? std::string(".") : directory_;
    path += '/';
    path += name;
    return path;
}

void ConsoleFiles::fatalFileError(int errorNumber, uint16_t site) {
    char message[64];
    std::snprintf(message, sizeof message, "Runtime error %03d at 0001:%04X.\r\n", errorNumber,
                  site);
    host_.writeOutput(message);
    throw ProgramExit{errorNumber};
}

bool ConsoleFiles::fileExists(std::string_view name) {
    // Without O_NONBLOCK a named pipe would hold the existence test until some writer came.
    const int fd = calls_.open(pathOf(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    // Only ENOENT says that no file is there. A file that cannot be opened (no read access, say)
    // is there all the same, and must not be created anew over the player's table.
    if (fd < 0) return errno != ENOENT;
    struct stat st {};
    const bool isFile = calls_.fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    calls_.close(fd);
    return isFile;
}

void ConsoleFiles::openForReading(std::string_view name) {
    if (mode_ != FileMode::None) fatalFileError(kErrorTooManyOpenFiles, kSiteOpen);
    const int fd = calls_.open(pathOf(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) fatalFileError(errorNumberOf(errno, false), kSiteOpen);
    fd_ = fd;
    mode_ = FileMode::Reading;
    readBuffer_.clear();
    readPos_ = 0;
    readEof_ = false;
    bytesRead_ = 0;
}

bool ConsoleFiles::fillReadBuffer() {
    // The game's files are a few hundred bytes; what lies beyond kMaxReadBytes (an endless
    // device, say) reads as the end of the file, so a load always comes to an end.
    if (readEof_ || bytesRead_ >= kMaxReadBytes) {
        readEof_ = true;
        return false;
    }
    readBuffer_.resize(4096);
    ssize_t got;
    do {
        got = calls_.read(fd_, readBuffer_.data(), readBuffer_.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) fatalFileError(errorNumberOf(errno, false), kSiteRead);
    readBuffer_.resize(static_cast<size_t>(got));
    bytesRead_ += static_cast<size_t>(got);
    readPos_ = 0;
    if (got == 0) readEof_ = true;
    return got > 0;
}

// The next byte without consuming it, or -1 at the end of the file.
int ConsoleFiles::peekByte() {
    if (mode_ != FileMode::Reading) fatalFileError(kErrorFileNotOpen, kSiteNotOpen);
    if (readPos_ >= readBuffer_.size() && !fillReadBuffer()) return -1;
    return readBuffer_[readPos_];
}

uint8_t ConsoleFiles::readChar() {
    const int b = peekByte();
    if (b < 0) return 26;
    ++readPos_;
    return static_cast<uint8_t>(b);
}

int32_t ConsoleFiles::readNumber() {
    int b = peekByte();
    while (b >= 0 && b <= 32) {
        if (b == 26) return 0;
        ++readPos_;
        b = peekByte();
    }
    if (b < 0) return 0;
    // The run of bytes above 32 must be a signed decimal that fits in 32 bits.
    bool negative = false;
    bool anyDigit = false;
    bool valid = true;
    int64_t value = 0;
    bool first = true;
    while (b > 32) {
        if (first && (b == '-' || b == '+')) {
            negative = b == '-';
        } else if (b >= '0' && b <= '9') {
            anyDigit = true;
            if (value <= (int64_t{1} << 32)) value = value * 10 + (b - '0');
        } else {
            valid = false;
        }
        first = false;
        ++readPos_;
        b = peekByte();
    }
    if (negative) value = -value;
    if (!valid || !anyDigit || value > INT32_MAX || value < INT32_MIN)
        fatalFileError(kErrorInvalidNumber, kSiteReadNumber);
    return static_cast<int32_t>(value);
}

void ConsoleFiles::skipLine() {
    for (int b = peekByte(); b >= 0 && b != 26; b = peekByte()) {
        ++readPos_;
        // CR LF ends a line, and so does an LF alone, as an editor of this system may leave it.
        if (b == 10) return;
        if (b == 13) {
            if (peekByte() == 10) ++readPos_;
            return;
        }
    }
}

void ConsoleFiles::failWrite(const WriteFailure& failure) {
    mode_ = FileMode::None;
    fatalFileError(errorNumberOf(failure.errnoValue, true), siteOf(failure.step));
}

void ConsoleFiles::createFile(std::string_view name) {
    if (mode_ != FileMode::None) fatalFileError(kErrorTooManyOpenFiles, kSiteCreate);
    writePath_ = pathOf(name);
    if (const auto failure = writer_.open(writePath_)) failWrite(*failure);
    mode_ = FileMode::Writing;
}

void ConsoleFiles::writeBytes(const char* data, size_t size) {
    if (mode_ != FileMode::Writing) fatalFileError(kErrorFileNotOpen, kSiteNotOpen);
    if (const auto failure = writer_.write(data, size)) failWrite(*failure);
}

void ConsoleFiles::writeText(std::string_view text) {
    writeBytes(text.data(), text.size());
}

void ConsoleFiles::writeChar(uint8_t c) {
    const char b = static_cast<char>(c);
    writeBytes(&b, 1);
}

void ConsoleFiles::writeNumber(int32_t n) {
    const std::string digits = std::to_string(n);
    writeBytes(digits.data(), digits.size());
}

void ConsoleFiles::writeLineEnd() {
    writeBytes("\r\n", 2);
}

void ConsoleFiles::closeFile() {
    if (mode_ == FileMode::Reading) {
        calls_.close(fd_);
        fd_ = -1;
        mode_ = FileMode::None;
        return;
    }
    if (mode_ != FileMode::Writing) fatalFileError(kErrorFileNotOpen, kSiteNotOpen);
    mode_ = FileMode::None;
    if (const auto failure = writer_.commit()) failWrite(*failure);
    if (const int stored = host_.storeFile(writePath_))
        fatalFileError(errorNumberOf(stored, true), kSiteStore);
}

void ConsoleFiles::lockFile(std::string_view name) {
    unlockFile();
    const std::string path = pathOf(name);
    // A save that replaces the file renames a new one over the one locked here while we wait
    // for it: the lock is then taken again on the file that the name now holds. Each new try
    // follows another game's save; only a name that changes without end stops them.
    constexpr int kAttempts = 1000;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = calls_.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
        if (fd < 0) return;
        struct stat locked {
        }, named{};
        if (calls_.fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode) ||
            calls_.flock(fd, LOCK_EX) != 0) {
            calls_.close(fd);
            return;
        }
        if (calls_.fstatat(AT_FDCWD, path.c_str(), &named, 0) == 0 &&
            named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
            lockFd_ = fd;
            return;
        }
        calls_.close(fd);
    }
}

void ConsoleFiles::unlockFile() {
    if (lockFd_ >= 0) calls_.close(lockFd_);
    lockFd_ = -1;
}

}  // namespace morvex
