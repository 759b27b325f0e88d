// The text-file services. A file is written to a temporary file beside it and renamed over the
// old one only when everything has been written and flushed, so a failed save never costs the
// player the file that was there before.
#include "platform/console_files.h"

#include <fcntl.h>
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
            return kErrorAccessDenied;
        default:
            return writing ? kErrorDiskWrite : kErrorDiskRead;
    }
}

}  // namespace

ConsoleFiles::ConsoleFiles(Host& host, std::string directory, SystemCalls* calls)
    : host_(host), directory_(std::move(directory)), calls_(calls ? *calls : realCalls_) {}

ConsoleFiles::~ConsoleFiles() {
    if (fd_ >= 0) calls_.close(fd_);
    if (!tempPath_.empty()) calls_.unlink(tempPath_.c_str());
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
    if (fd < 0) return false;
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
        if (b == 13) {
            if (peekByte() == 10) ++readPos_;
            return;
        }
    }
}

void ConsoleFiles::failWrite(int errnoValue, uint16_t site) {
    if (fd_ >= 0) calls_.close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) calls_.unlink(tempPath_.c_str());
    tempPath_.clear();
    mode_ = FileMode::None;
    fatalFileError(errorNumberOf(errnoValue, true), site);
}

void ConsoleFiles::createFile(std::string_view name) {
    if (mode_ != FileMode::None) fatalFileError(kErrorTooManyOpenFiles, kSiteCreate);
    finalPath_ = pathOf(name);
    // A player who keeps the file elsewhere through a symbolic link keeps it there: the new file
    // replaces the one the link points to, not the link.
    struct stat link {};
    if (calls_.lstat(finalPath_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char target[PATH_MAX];
        if (calls_.realpath(finalPath_.c_str(), target)) finalPath_ = target;
    }
    const std::string dir = finalPath_.substr(0, finalPath_.rfind('/'));
    int err = 0;
    int fd = -1;
    // A new name of our own beside the file: O_EXCL never follows or reuses what is there.
    for (int attempt = 0; fd < 0 && !err && attempt < 100; ++attempt) {
        tempPath_ = dir + "/." + std::string(name) + "." + std::to_string(::getpid()) + "." +
                    std::to_string(attempt) + ".tmp";
        fd = calls_.open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) err = errno;
    }
    if (fd < 0) {
        tempPath_.clear();
        fatalFileError(errorNumberOf(err ? err : EEXIST, true), kSiteCreate);
    }
    fd_ = fd;
    mode_ = FileMode::Writing;
}

void ConsoleFiles::writeBytes(const char* data, size_t size, uint16_t site) {
    if (mode_ != FileMode::Writing) fatalFileError(kErrorFileNotOpen, kSiteNotOpen);
    while (size > 0) {
        const ssize_t put = calls_.write(fd_, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            failWrite(errno, site);
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
}

void ConsoleFiles::writeText(std::string_view text) {
    writeBytes(text.data(), text.size(), kSiteWrite);
}

void ConsoleFiles::writeChar(uint8_t c) {
    const char b = static_cast<char>(c);
    writeBytes(&b, 1, kSiteWrite);
}

void ConsoleFiles::writeNumber(int32_t n) {
    const std::string digits = std::to_string(n);
    writeBytes(digits.data(), digits.size(), kSiteWrite);
}

void ConsoleFiles::writeLineEnd() {
    writeBytes("\r\n", 2, kSiteWrite);
}

void ConsoleFiles::closeFile() {
    if (mode_ == FileMode::Reading) {
        calls_.close(fd_);
        fd_ = -1;
        mode_ = FileMode::None;
        return;
    }
    if (mode_ != FileMode::Writing) fatalFileError(kErrorFileNotOpen, kSiteNotOpen);
    if (calls_.fsync(fd_) != 0) failWrite(errno, kSiteFlush);
    if (calls_.close(fd_) != 0) {
        const int closeErr = errno;
        fd_ = -1;  // a failed close still releases the descriptor
        failWrite(closeErr, kSiteClose);
    }
    fd_ = -1;
    if (calls_.rename(tempPath_.c_str(), finalPath_.c_str()) != 0) failWrite(errno, kSiteRename);
    tempPath_.clear();
    mode_ = FileMode::None;
}

}  // namespace morvex
