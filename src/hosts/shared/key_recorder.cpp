// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/key_recorder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "hosts/shared/whole_file.h"
#include "screens/high_score_file.h"
#include "screens/key_file.h"

namespace morvex {

// Writes a run's keystrokes to a text file as they happen. A caller can gather the start files
// first with startFilesIn; open then writes them after the header, record adds a batch at a time,
// and finish adds the closing wait. All text goes through write, which after its first failure
// reports and drops everything later. Waits are measured from lastUs_, which record and finish
// move on.
KeyRecorder::KeyRecorder()
    : report_([](const std::string& message) {
          std::fprintf(stderr, "morvex: %s\n", message.c_str());
          std::fflush(stderr);
      }) {}

KeyRecorder::KeyRecorder(Report report) : report_(std::move(report)) {}

bool KeyRecorder::open(const std::string& path, uint32_t seed,
                       const std::vector<StartFile>& startFiles, std::string& reason) {
    // Checked before the file is opened, since opening empties it: a refusal here leaves an
    // earlier recording at that path whole.
    for (const StartFile& f : startFiles)
        if (f.bytes && f.bytes->size() > kMaxStartFileBytes) {
            reason = f.name + " is larger than a recording carries (" +
                     std::to_string(kMaxStartFileBytes) + " bytes)";
            return false;
        }
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    // Set before the first write, whose failure report names it.
    path_ = path;
    std::string start = recordingHeader(seed) + "\n";
    for (const StartFile& f : startFiles) start += startFileLine(f) + "\n";
    write(start);
    return true;
}

bool KeyRecorder::open(const std::string& path, uint32_t seed, std::string& reason) {
    return open(path, seed, {}, reason);
}

KeyRecorder::~KeyRecorder() {
    if (file_) std::fclose(file_);
}

void KeyRecorder::write(const std::string& text) {
    if (!file_ || failed_) return;
    // Cleared so that an old error is not given as the reason; if it is still 0 afterwards, the
    // report says "write failed".
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
    // A full disk shows only at the flush, as the bytes leave stdio's buffer.
    if (written && std::fflush(file_) == 0) return;
    failed_ = true;
    report_("the recording " + path_ + " cannot be written (" +
            (errno ? std::strerror(errno) : "write failed") + "); the game goes on unrecorded");
}

void KeyRecorder::record(int64_t atUs, const std::vector<Keystroke>& keys, int look) {
    if (!file_ || keys.empty()) return;
    std::string lines;
    // Keys at the same time as the batch before get no wait line.
    if (atUs > lastUs_) {
        lines += "wait ";
        lines += formatMs(atUs - lastUs_);
        lines += '\n';
    }
    lastUs_ = atUs;
    if (look > 0) {
        lines += "look ";
        lines += std::to_string(look);
        lines += '\n';
    }
    lines += "key";
    for (const Keystroke k : keys) {
        lines += ' ';
        lines += keyName(k);
    }
    lines += '\n';
    write(lines);
}

void KeyRecorder::finish(int64_t endUs) {
    // Nothing is left to wait for if the last batch came at the end.
    if (!file_ || endUs <= lastUs_) return;
    write("wait " + formatMs(endUs - lastUs_) + "\n");
    lastUs_ = endUs;
}

bool startFilesIn(const std::string& directory, std::vector<StartFile>& files,
                  std::string& reason) {
    files.clear();
    for (const char* name : {kKeyFileName, kHighScoreFileName}) {
        const std::string path = directory + "/" + name;
        struct stat st {};
        // Only a file that is not there at all is absent; any other failure is the reason.
        if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
            // No value means absent, which differs from a file that is there and empty.
            files.push_back({name, std::nullopt});
            continue;
        }
        std::string bytes;
        // On failure, files keeps what was gathered before this one.
        if (!readWholeFile(path, bytes, kMaxStartFileBytes, reason)) return false;
        files.push_back({name, std::move(bytes)});
    }
    return true;
}

}  // namespace morvex
