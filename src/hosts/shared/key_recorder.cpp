// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/key_recorder.h"

#include <cerrno>
#include <cstring>

#include "hosts/shared/sim_script.h"

namespace morvex {

bool KeyRecorder::open(const std::string& path, uint32_t seed, std::string& reason) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    std::fprintf(file_, "%s\n", recordingHeader(seed).c_str());
    std::fflush(file_);
    return true;
}

KeyRecorder::~KeyRecorder() {
    if (file_) std::fclose(file_);
}

void KeyRecorder::record(int64_t atUs, const std::vector<Keystroke>& keys) {
    if (!file_ || keys.empty()) return;
    std::string lines;
    if (atUs > lastUs_) {
        lines += "wait ";
        lines += formatMs(atUs - lastUs_);
        lines += '\n';
    }
    lastUs_ = atUs;
    lines += "key";
    for (const Keystroke k : keys) {
        lines += ' ';
        lines += keyName(k);
    }
    lines += '\n';
    std::fwrite(lines.data(), 1, lines.size(), file_);
    std::fflush(file_);
}

}  // namespace morvex
