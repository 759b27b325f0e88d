// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/sim_runner.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/main_loop.h"
#include "app/program.h"
#include "hosts/headless/png_image.h"
#include "hosts/headless/sim_output.h"
#include "platform/system_calls.h"

namespace morvex {

namespace {

// How far the clock moves while a long line waits for room in the keyboard buffer.
constexpr int64_t kTypingStepUs = 1000;

}  // namespace

bool placeStartFiles(const std::string& directory, const std::vector<StartFile>& files,
                     SystemCalls& calls, std::string& reason) {
    if (files.empty()) return true;
    const int dirFd = calls.open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dirFd < 0) {
        reason = directory + ": " + std::strerror(errno);
        return false;
    }
    bool placed = true;
    for (const StartFile& f : files) {
        const std::string path = directory + "/" + f.name;
        // Removed first, so that a link in its place is replaced and what it points to is kept.
        if (calls.unlinkat(dirFd, f.name.c_str(), 0) != 0 && errno != ENOENT) {
            reason = path + ": " + std::strerror(errno);
            placed = false;
            break;
        }
        if (!f.bytes) continue;
        const int fd = calls.openat(dirFd, f.name.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        bool written = fd >= 0;
        for (size_t done = 0; written && done < f.bytes->size();) {
            const ssize_t n = calls.write(fd, f.bytes->data() + done, f.bytes->size() - done);
            written = n > 0;
            if (written) done += static_cast<size_t>(n);
        }
        if (!written) reason = path + ": " + std::strerror(errno);
        if (fd >= 0 && calls.close(fd) != 0 && written) {
            reason = path + ": " + std::strerror(errno);
            written = false;
        }
        if (!written) {
            placed = false;
            break;
        }
    }
    calls.close(dirFd);
    return placed;
}

SimRunner::SimRunner(const SimOptions& options) : holdAtWaitEnds_(options.holdAtWaitEnds) {
    host_.setSeed(options.seed);
    if (options.passOutput) {
        host_.setOutput([](std::string_view text) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        });
    }
    if (options.toneOutput) host_.setToneOutput(options.toneOutput);
    program_ = std::make_unique<Program>(host_, options.directory, options.calls);
    SystemCalls realCalls;
    if (!placeStartFiles(options.directory, options.startFiles,
                         options.calls ? *options.calls : realCalls, startProblem_)) {
        host_.markFinished();
        return;
    }
    host_.startStepping([this] {
        try {
            exitStatus_ = runProgram(*program_);
        } catch (const HeadlessAbandoned&) {
        }
        host_.markFinished();
    });
    // Held, it has not started yet: its start is as the end of a wait, which a recording's first
    // keys may follow at a look; any other use starts it (settle).
    if (!holdAtWaitEnds_) host_.runUntil(0);
}

void SimRunner::settle() {
    if (host_.atWaitEnd()) host_.runUntil(host_.scriptUs());
}

SimRunner::~SimRunner() {
    host_.abandon();
}

int64_t SimRunner::clockUs() {
    return host_.scriptUs();
}

// The keyboard holds 15 keystrokes, as the PC's did, and drops what finds it full. A line that
// brings more than there is room for is typed as a typist would: the rest waits, on the script's
// clock a millisecond at a time, until the program has read enough of the buffer to make room,
// so that no keystroke of a script is lost. The line ends when its last keystroke is in.
// The Pause key and the key that ends a pause never reach the buffer, and take no room in it.
void SimRunner::typeKeys(const std::vector<ScriptKey>& keys) {
    size_t next = 0;
    // exited() lets a program held at a wait's end run on first, so that the buffer's room is
    // counted where the program waits for time.
    while (next < keys.size() && !exited()) {
        const size_t waiting = std::min(host_.keysInBuffer(), KeyQueue::kCapacity);
        const size_t end = std::min(keys.size(), next + (KeyQueue::kCapacity - waiting));
        if (end == next) {
            host_.runUntil(host_.scriptUs() + kTypingStepUs);
            continue;
        }
        for (; next < end; ++next) {
            if (keys[next].pause)
                host_.schedulePauseNow();
            else
                host_.scheduleKeyNow(keys[next].keystroke);
        }
        host_.runUntil(host_.scriptUs(), holdAtWaitEnds_);
    }
}

void SimRunner::runFor(int64_t us) {
    if (!host_.finished()) host_.runUntil(host_.scriptUs() + us, holdAtWaitEnds_);
}

void SimRunner::giveAtLook(int look, const std::vector<ScriptKey>& keys) {
    if (host_.finished()) return;
    if (!host_.atWaitEnd()) {
        typeKeys(keys);
        return;
    }
    for (const ScriptKey& k : keys) host_.scheduleAtLook(look, k);
}

bool SimRunner::execute(const SimCommand& command, std::string& error) {
    const Program& p = *program_;
    if (command.kind != SimCommand::Kind::Key && command.kind != SimCommand::Kind::Look) look_ = 0;
    switch (command.kind) {
        case SimCommand::Kind::None:
        case SimCommand::Kind::Header:
        // The files a recording carries are put in place before the program starts.
        case SimCommand::Kind::StartFile:
            return true;
        case SimCommand::Kind::Look:
            look_ = command.look;
            return true;
        case SimCommand::Kind::Key:
            if (look_ > 0)
                giveAtLook(look_, command.keys);
            else
                typeKeys(command.keys);
            look_ = 0;
            return true;
        case SimCommand::Kind::Wait:
            runFor(command.waitUs);
            return true;
        case SimCommand::Kind::Snap:
        case SimCommand::Kind::SnapPage: {
            // What the program shows or has sounded is taken where it waits for time.
            settle();
            const int page =
                command.kind == SimCommand::Kind::Snap ? p.screen.visualPage() : command.page;
            if (writePalettePng(command.file, p.screen.page(page), ScreenServices::kWidth,
                                ScreenServices::kHeight))
                return true;
            break;
        }
        case SimCommand::Kind::State:
            settle();
            if (writeTextFile(command.file, stateJson(p, host_.nowUs()))) return true;
            break;
        case SimCommand::Kind::Tones:
            settle();
            if (writeToneLog(command.file, host_.tones())) return true;
            break;
        case SimCommand::Kind::Wav:
            settle();
            if (writeToneWav(command.file, host_.tones(), host_.scriptUs())) return true;
            break;
    }
    error = "cannot write '" + command.file + "'";
    return false;
}

bool SimRunner::executeLine(const std::string& line, std::string& error) {
    SimCommand command;
    if (!parseScriptLine(line, command, error)) return false;
    return execute(command, error);
}

}  // namespace morvex
