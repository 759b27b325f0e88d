// SPDX-License-Identifier: GPL-2.0-or-later
// A recording of a run in the window, written as it goes: the header with the format's version
// and the seed, the two files the game started from, then each batch of keystrokes the program
// took, at its program-clock time, after a wait line for the time since the one before, and
// after a look line when the program took it at a look at the keyboard after a wait instead of in
// the wait; at the end the wait up to the moment the program ended. Each batch is flushed at once,
// so that a run that ends by a crash or a kill leaves its recording up to its last key. A recording
// that cannot be written (a full disk, /dev/full) is reported once, and the game plays on.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/sim_script.h"
#include "platform/key_queue.h"

namespace morvex {

class KeyRecorder {
  public:
    // Told once, with the path and the reason, when the recording can no longer be written.
    using Report = std::function<void(const std::string& message)>;

    // Reports on the standard error, as "morvex: ...".
    KeyRecorder();
    explicit KeyRecorder(Report report);
    ~KeyRecorder();
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    // Creates (or empties) the file at path and writes the header and the files the game starts
    // from, as startFiles (see startFilesIn); false with the reason when the file cannot be
    // created, or a file is too large to carry. A write that fails is reported, and is no reason.
    bool open(const std::string& path, uint32_t seed, const std::vector<StartFile>& startFiles,
              std::string& reason);
    // With no files carried: its replay starts from the files of the directory it is given.
    bool open(const std::string& path, uint32_t seed, std::string& reason);
    bool isOpen() const { return file_ != nullptr; }
    // Keystrokes that entered the keyboard buffer together at program time atUs, in a wait that
    // let time pass (look 0), or at the program's look-th look at the keyboard since the last
    // such wait, which ended at atUs (see KeyboardLooks).
    void record(int64_t atUs, const std::vector<Keystroke>& keys, int look = 0);
    // The program ended at program time endUs: the wait up to then, so that the recording's
    // replay runs on until the program ends as it did here.
    void finish(int64_t endUs);
    // True once a write has failed (and been reported).
    bool failed() const { return failed_; }

  private:
    void write(const std::string& text);

    Report report_;
    std::FILE* file_ = nullptr;
    std::string path_;
    int64_t lastUs_ = 0;
    bool failed_ = false;
};

// The two files the game reads at its start (the key bindings and the high-score table), as they
// are in directory, for a recording to carry: a file that is not there is carried as absent.
// False with the reason when one is there but cannot be read whole, is no regular file, or is
// larger than kMaxStartFileBytes. Read with an open that never waits.
bool startFilesIn(const std::string& directory, std::vector<StartFile>& files, std::string& reason);

}  // namespace morvex
