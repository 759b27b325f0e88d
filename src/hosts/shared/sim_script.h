// SPDX-License-Identifier: GPL-2.0-or-later
// The morvex-sim script language, which is also the format of a recorded game: one command a
// line (key, type, wait, snap, snap-page, state, tones, wav); blank lines and lines starting with
// # do nothing, except a recording's header, which names the format's version and the seed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_queue.h"

namespace morvex {

// The version of the recording format that this program writes and reads.
inline constexpr int kRecordingVersion = 1;
// A recording's first line: "# morvex-recording VERSION seed SEED".
inline constexpr std::string_view kRecordingMark = "# morvex-recording";

// A key of a script: a keystroke for the keyboard buffer, or the Pause key, which holds the
// whole program until the next key and never reaches the buffer.
struct ScriptKey {
    Keystroke keystroke;
    bool pause = false;
};

struct SimCommand {
    enum class Kind { None, Key, Wait, Snap, SnapPage, State, Tones, Wav, Header };
    Kind kind = Kind::None;
    std::vector<ScriptKey> keys;  // Key (and type)
    int64_t waitUs = 0;           // Wait
    int page = 0;                 // SnapPage
    std::string file;             // Snap, SnapPage, State, Tones, Wav
    uint32_t seed = 0;            // Header
};

// The keystroke a key name stands for: Up, F1, Ctrl-Q, Enter, a printable character, a code,
// Ext-N for the extended key of scan code N.
std::optional<Keystroke> parseKeyName(std::string_view name);
// The name a script gives the keystroke; parseKeyName reads it back as the same keystroke.
std::string keyName(Keystroke k);

// Microseconds as a script writes milliseconds: "12", "12.5", "0.08".
std::string formatMs(int64_t us);
// A recording's header line, without its line end.
std::string recordingHeader(uint32_t seed);

// Parses one line; on failure returns false with a reason in error.
bool parseScriptLine(std::string_view line, SimCommand& command, std::string& error);

// A script file read whole and checked before anything runs, with the seed of its recording
// header if it has one.
struct ScriptFile {
    std::vector<SimCommand> commands;
    std::optional<uint32_t> seed;
};
// Reads the script at path; false with the number of the first bad line (0 when the file cannot
// be read) and the reason.
bool readScriptFile(const std::string& path, ScriptFile& script, size_t& badLine,
                    std::string& error);

}  // namespace morvex
