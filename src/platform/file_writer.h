// One file being written, as safely as the file system allows. It is opened as an open for
// writing in place would open it (created when absent, through a link, with the kernel's checks),
// so it succeeds or fails exactly as that would. What is written is kept until the commit. A
// regular file with one name is then written to a new file beside it, which replaces it only when
// all is written and flushed, if the new file carries the old one's owner, group, mode and
// extended attributes; anything else (a device, a pipe, a file with several names, another's
// file), or a file whose new one cannot be made, filled or renamed, is written in place: the
// whole content at once over the old, then cut to its length and flushed.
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
    // Writes what was written, flushed; a replacement is renamed over the old file and the
    // directory flushed, so the new contents survive a crash.
    std::optional<WriteFailure> commit();
    void abandon();

    bool isOpen() const { return targetFd_ >= 0; }

    // The name of a new file of ours beside `base`, or of one an earlier run left behind.
    static bool isNewFileName(const std::string& name, const std::string& base);

  private:
    enum class Outcome : uint8_t { Replaced, InPlace, Failed };

    Outcome replace(const struct stat& target, WriteFailure& failure);
    bool createNewFile();
    bool carriesTheOldFile(const struct stat& target);
    bool sameAttributes();
    void dropNewFile();
    bool findDirectory(const struct stat& target);
    void removeLeftovers();
    std::optional<WriteFailure> writeInPlace(bool regular);
    std::optional<WriteFailure> writeAllAt(int fd, bool positioned);
    WriteFailure fail(WriteStep step, int errnoValue);

    SystemCalls& calls_;
    int targetFd_ = -1;
    bool createdTarget_ = false;
    int directoryFd_ = -1;
    std::string baseName_;
    int newFd_ = -1;
    // A second descriptor of the new file that keeps it locked until it is renamed, so that the
    // clean-up of another save never takes it for a leftover.
    int newLockFd_ = -1;
    std::string newName_;
    std::string content_;
};

}  // namespace morvex
