// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/replay_feed.h"

#include <algorithm>

#include "hosts/shared/whole_file.h"
#include "platform/memory_files.h"
#include "screens/high_score_file.h"
#include "screens/key_file.h"

namespace morvex {

namespace {

// How far the clock moves while a long line waits for room in the keyboard buffer, as in the
// headless runner.
constexpr int64_t kTypingStepUs = 1000;

// The file the game starts from: the one the recording carries, or else the directory's.
void putStartFile(const ScriptFile& script, const std::string& directory, const char* name,
                  MemoryFiles& files) {
    for (const StartFile& carried : script.files) {
        if (carried.name != name) continue;
        if (carried.bytes)
            files.put(name, reinterpret_cast<const uint8_t*>(carried.bytes->data()),
                      carried.bytes->size());
        return;
    }
    std::string bytes;
    // A file that cannot be read whole is one the program would not have read either.
    if (readWholeFile(directory + "/" + name, bytes))
        files.put(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

ReplayFeed::ReplayFeed(std::vector<SimCommand> commands, ToneSink tones)
    : commands_(std::move(commands)), tones_(std::move(tones)) {
    // The program's start is as the end of a wait at 0.
    takeLookLines();
}

void ReplayFeed::takeLookLines() {
    if (scriptUs_ != limitUs_) return;
    size_t next = command_;
    // A key line typed whole is behind.
    if (next < commands_.size() && commands_[next].kind == SimCommand::Kind::Key && typed_ > 0 &&
        typed_ >= commands_[next].keys.size())
        ++next;
    const auto passOver = [&] {
        while (next < commands_.size() && commands_[next].kind == SimCommand::Kind::None) ++next;
    };
    for (passOver();
         next + 1 < commands_.size() && commands_[next].kind == SimCommand::Kind::Look &&
         commands_[next + 1].kind == SimCommand::Kind::Key;
         passOver()) {
        for (const ScriptKey& k : commands_[next + 1].keys) looks_.giveAt(commands_[next].look, k);
        next += 2;
        command_ = next;
        typed_ = 0;
    }
}

void ReplayFeed::look(KeyQueue& keys) {
    deliverDue(keys);
    looks_.look();
    for (ScriptKey k; looks_.nextDue(k);) take({scriptUs_, k}, keys);
}

void ReplayFeed::wait(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys, const Pace& pace) {
    const KeyboardLooks::Wait kind = beginWait(deadlineUs, wakeOnKey, keys);
    for (;;) {
        deliverDue(keys);
        if (!paused_) {
            if (wakeOnKey && !keys.empty()) break;
            if (programUs() >= deadlineUs) break;
        }
        int64_t targetUs = 0;
        if (!nextTime(deadlineUs, keys.size(), targetUs)) {
            pace.atEnd();
            return;  // not reached: the host holds, or ends the program, there
        }
        pace.runTo(targetUs);
        reach(targetUs);
    }
    endWait(kind);
}

// As the headless runner's wait counts the looks.
KeyboardLooks::Wait ReplayFeed::beginWait(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) {
    const KeyboardLooks::Wait kind =
        paused_ ? KeyboardLooks::Wait::LetsTimePass
                : KeyboardLooks::kindOf(wakeOnKey, !keys.empty(), deadlineUs > programUs());
    if (kind == KeyboardLooks::Wait::Look) {
        looks_.look();
        for (ScriptKey k; looks_.nextDue(k);) take({scriptUs_, k}, keys);
    }
    if (kind == KeyboardLooks::Wait::LetsTimePass)
        for (ScriptKey k; looks_.nextHeld(k);) take({scriptUs_, k}, keys);
    return kind;
}

void ReplayFeed::endWait(KeyboardLooks::Wait kind) {
    if (kind != KeyboardLooks::Wait::LetsTimePass) return;
    looks_.waitEnded();
    takeLookLines();
}

void ReplayFeed::setTone(int64_t atUs, int hz) {
    soundingHz_ = hz;
    tones_(atUs + pausedUs_, hz);
}

// As the PC's keyboard handler did: Pause holds everything, and the key that ends the pause is
// swallowed. The speaker falls silent for the pause and takes up its tone again after it.
void ReplayFeed::take(const Due& due, KeyQueue& keys) {
    if (paused_) {
        pausedUs_ += due.atUs - pauseStartUs_;
        paused_ = false;
        if (soundingHz_ != 0) tones_(due.atUs, soundingHz_);
    } else if (due.key.pause) {
        paused_ = true;
        pauseStartUs_ = due.atUs;
        if (soundingHz_ != 0) tones_(due.atUs, 0);
    } else {
        keys.push(due.key.keystroke);
    }
}

void ReplayFeed::deliverDue(KeyQueue& keys) {
    while (!due_.empty() && due_.front().atUs <= scriptUs_) {
        const Due due = due_.front();
        due_.pop_front();
        take(due, keys);
    }
}

bool ReplayFeed::runNextCommand(size_t keysInBuffer) {
    for (; command_ < commands_.size(); ++command_, typed_ = 0) {
        const SimCommand& c = commands_[command_];
        if (c.kind == SimCommand::Kind::Wait) {
            limitUs_ = std::max(limitUs_, scriptUs_ + c.waitUs);
            ++command_;
            return true;
        }
        if (c.kind != SimCommand::Kind::Key || typed_ >= c.keys.size()) continue;
        const size_t waiting = std::min(keysInBuffer, KeyQueue::kCapacity);
        const size_t end = std::min(c.keys.size(), typed_ + (KeyQueue::kCapacity - waiting));
        if (end == typed_) {
            limitUs_ = std::max(limitUs_, scriptUs_ + kTypingStepUs);
            return true;
        }
        for (; typed_ < end; ++typed_) due_.push_back({scriptUs_, c.keys[typed_]});
        return true;
    }
    return false;
}

bool ReplayFeed::nextTime(int64_t deadlineUs, size_t keysInBuffer, int64_t& targetUs) {
    for (;;) {
        // The deadline on the recording's clock; none while paused.
        const int64_t scriptDeadline =
            paused_ || deadlineUs >= kForever - pausedUs_ ? kForever : deadlineUs + pausedUs_;
        const int64_t next = std::min(scriptDeadline, due_.empty() ? kForever : due_.front().atUs);
        if (next <= limitUs_) {
            targetUs = std::max(scriptUs_, next);
            return true;
        }
        if (scriptUs_ < limitUs_) {
            targetUs = limitUs_;
            return true;
        }
        if (!runNextCommand(keysInBuffer)) return false;
    }
}

void ReplayFeed::reach(int64_t scriptUs) {
    scriptUs_ = std::max(scriptUs_, scriptUs);
}

void putReplayStartFiles(const ScriptFile& script, const std::string& directory,
                         MemoryFiles& files) {
    putStartFile(script, directory, kKeyFileName, files);
    putStartFile(script, directory, kHighScoreFileName, files);
}

}  // namespace morvex
