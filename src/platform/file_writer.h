// SPDX-License-Identifier: GPL-2.0-or-later
// One file being written, as safely as the file system allows. It is opened as an open for
// writing in place would open it (created when absent, through a link, with the kernel's checks),
// so it succeeds or fails exactly as that would. A regular file with one name is then written to
// a new file beside it, with its mode and owner, which replaces it only when all is written and
// flushed; anything else (a device, a pipe, a file with several names), or a file beside which no
// new one can be made, is written in place.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/system_calls.h"

namespace morvex {

enum class WriteStep : uint8_t { Open, Write, Flush, Close, Rename, FlushDirectory };

struct WriteFailure {
    WriteStep step;
    int errnoValue;
};

class FileWriter {
  public:
    explicit FileWriter(SystemCalls& calls) : calls_(calls) {}
    ~FileWriter() { abandon(); }
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Each step that fails abandons the file: the new file is removed, the old one stays.
    std::optional<WriteFailure> open(const std::string& path);
    std::optional<WriteFailure> write(const char* data, size_t size);
    // Flushes and closes; a replacement is then renamed over the old file and the directory
    // flushed, so the new contents survive a crash.
    std::optional<WriteFailure> commit();
    void abandon();

    bool isOpen() const { return targetFd_ >= 0; }
    bool replacing() const { return newFd_ >= 0; }

    // The name of a new file of ours beside `base`, or of one an earlier run left behind.
    static bool isNewFileName(const std::string& name, const std::string& base);

  private:
    bool prepareReplacement(const struct stat& target);
    bool findDirectory(const struct stat& target);
    void removeLeftovers();
    WriteFailure fail(WriteStep step, int errnoValue);

    SystemCalls& calls_;
    int targetFd_ = -1;
    bool createdTarget_ = false;
    int directoryFd_ = -1;
    std::string baseName_;
    int newFd_ = -1;
    std::string newName_;
};

}  // namespace morvex
