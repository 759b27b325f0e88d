// SPDX-License-Identifier: GPL-2.0-or-later
// What a host supplies to the platform services: the clock, the keys, the speaker, the window
// and the standard output. The SDL host drives a real window; the headless host a virtual clock.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/key_queue.h"

namespace morvex {

class ScreenServices;

class Host {
  public:
    virtual ~Host() = default;

    // The framebuffer whose visual page the host presents, taking its record of changes.
    virtual void attachScreen(ScreenServices& screen) = 0;
    // Opens the window; false with a reason when there is no display to open it on.
    virtual bool openDisplay(std::string& reason) = 0;
    virtual void closeDisplay() = 0;

    // The program clock in microseconds.
    virtual int64_t nowUs() = 0;
    // Delivers the input that has arrived into keys and brings the visual page on screen up to
    // date. Never blocks, unless nobody can see the program: then the program, its clock with
    // it, stands still until it can be seen again.
    virtual void pump(KeyQueue& keys) = 0;
    // Lets time pass until the program clock reaches deadlineUs or, when wakeOnKey, until keys
    // holds a keystroke, whichever comes first. Delivers input and presents meanwhile.
    virtual void waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) = 0;

    // The speaker: from atUs on it sounds hz, or nothing when hz is 0.
    virtual void setTone(int64_t atUs, int hz) = 0;

    // The seed that randomize takes: the time of day on a real machine.
    virtual uint32_t clockSeed() = 0;

    // The program's standard output.
    virtual void writeOutput(std::string_view text) = 0;

    // A file of the game's directory has just been written whole at path. A host that keeps the
    // files in storage of its own stores the new bytes there before the game goes on. Returns 0,
    // or the errno of a failure, which ends the program as a failed write does.
    virtual int storeFile(const std::string& path) {
        (void)path;
        return 0;
    }
};

}  // namespace morvex
