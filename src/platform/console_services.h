// SPDX-License-Identifier: GPL-2.0-or-later
// Console services: the keyboard, millisecond delays, the tone speaker, the random generator,
// the tick pacing of the fall wait and the text files in the game's directory.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_files.h"
#include "platform/key_queue.h"
#include "platform/pcg32.h"
#include "platform/tick.h"

namespace morvex {

class Host;

// A delay begun, or a tone started or stopped, within this long after the end of a delay counts
// from that end: a real host wakes a little late now and then, and the steps of an effect (a
// delay, a short drawing and a tone) keep their length on the program's own timeline.
inline constexpr int64_t kDelayChainUs = 5000;

class ConsoleServices {
  public:
    // calls: the system calls the file services make; the real ones when null.
    ConsoleServices(Host& host, std::string directory, SystemCalls* calls = nullptr);
    ConsoleServices(const ConsoleServices&) = delete;
    ConsoleServices& operator=(const ConsoleServices&) = delete;

    // Keyboard.
    bool keyPressed();
    uint8_t readKey();
    // Time.
    void delayMs(int ms);
    // Lets up to n ticks of the fall wait pass, fewer when a key arrives meanwhile: the return
    // value is the number of ticks passed (1..n), the last of which is the first tick after the
    // key. Ticks lost to a slow moment are not made up in a burst.
    int passTicks(int n);
    // Speaker.
    void startTone(int hz);
    void stopTone();
    // Random numbers.
    void randomize();
    int random(int n);

    // Files, one open at a time, in the game's directory.
    bool fileExists(std::string_view name) { return files_.fileExists(name); }
    void openForReading(std::string_view name) { files_.openForReading(name); }
    void createFile(std::string_view name) { files_.createFile(name); }
    uint8_t readChar() { return files_.readChar(); }
    int32_t readNumber() { return files_.readNumber(); }
    void skipLine() { files_.skipLine(); }
    void writeText(std::string_view text) { files_.writeText(text); }
    void writeChar(uint8_t c) { files_.writeChar(c); }
    void writeNumber(int32_t n) { files_.writeNumber(n); }
    void writeLineEnd() { files_.writeLineEnd(); }
    void closeFile() { files_.closeFile(); }
    void lockFile(std::string_view name) { files_.lockFile(name); }
    void unlockFile() { files_.unlockFile(); }
    [[noreturn]] void fatalFileError(int errorNumber, uint16_t site) {
        files_.fatalFileError(errorNumber, site);
    }
    const std::string& directory() const { return files_.directory(); }

  private:
    Host& host_;
    ConsoleFiles files_;
    KeyQueue keys_;
    std::optional<uint8_t> pendingScanCode_;
    Pcg32 rng_;
    int64_t tickClockUs_ = -1;
    // Where the last delay ended, while no other wait has come since; -1 otherwise.
    int64_t delayEndUs_ = -1;
    // The program time that counts as now (read at now) for a delay or a tone.
    int64_t stepStartUs(int64_t now) const;
};

}  // namespace morvex
