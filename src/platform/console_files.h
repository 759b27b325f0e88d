// SPDX-License-Identifier: GPL-2.0-or-later
// The text-file services of the console: one file open at a time in the game's directory, read
// byte by byte or written as text, with the run-time errors of a failed call.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_writer.h"
#include "platform/system_calls.h"

namespace morvex {

class Host;

// Run-time error numbers of the file services.
enum RuntimeError : int {
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorTooManyOpenFiles = 4,
    kErrorAccessDenied = 5,
    kErrorDiskRead = 100,
    kErrorDiskWrite = 101,
    kErrorFileNotOpen = 103,
    kErrorInvalidNumber = 106,
    kErrorOutOfMemory = 203,
};

class ConsoleFiles {
  public:
    // calls: the system calls to make; the real ones when null.
    ConsoleFiles(Host& host, std::string directory, SystemCalls* calls);
    ~ConsoleFiles();
    ConsoleFiles(const ConsoleFiles&) = delete;
    ConsoleFiles& operator=(const ConsoleFiles&) = delete;

    // False only when there is no such file (or it is a directory): a file that is there but
    // cannot be read is there, and its opening for reading fails.
    bool fileExists(std::string_view name);
    void openForReading(std::string_view name);
    void createFile(std::string_view name);
    uint8_t readChar();
    int32_t readNumber();
    void skipLine();
    void writeText(std::string_view text);
    void writeChar(uint8_t c);
    void writeNumber(int32_t n);
    void writeLineEnd();
    void closeFile();
    // Takes the lock that every save of the named file takes, waiting for a save that holds it,
    // and keeps it until unlockFile: what is read and written in between is what no other game
    // changes meanwhile. An absent file, or one on a system without locks, is not locked.
    void lockFile(std::string_view name);
    void unlockFile();

    // Prints "Runtime error NNN at SSSS:OOOO." and ends the program with status NNN.
    [[noreturn]] void fatalFileError(int errorNumber, uint16_t site);

    const std::string& directory() const { return directory_; }

  private:
    std::string pathOf(std::string_view name) const;
    [[noreturn]] void failWrite(const WriteFailure& failure);
    bool fillReadBuffer();
    int peekByte();
    void writeBytes(const char* data, size_t size);

    Host& host_;
    std::string directory_;
    SystemCalls realCalls_;
    SystemCalls& calls_;

    enum class FileMode : uint8_t { None, Reading, Writing };
    FileMode mode_ = FileMode::None;
    int fd_ = -1;      // the file being read
    int lockFd_ = -1;  // the file locked
    FileWriter writer_{calls_};
    std::string writePath_;  // the file being written
    std::vector<uint8_t> readBuffer_;
    size_t readPos_ = 0;
    bool readEof_ = false;
    size_t bytesRead_ = 0;
    static constexpr size_t kMaxReadBytes = size_t{16} << 20;
};

}  // namespace morvex
