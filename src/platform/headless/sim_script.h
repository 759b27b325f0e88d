// The morvex-sim script language: one command a line (key, type, wait, snap, snap-page, state,
// tones, wav); blank lines and lines starting with # do nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_queue.h"

namespace morvex {

struct SimCommand {
    enum class Kind { None, Key, Wait, Snap, SnapPage, State, Tones, Wav };
    Kind kind = Kind::None;
    std::vector<Keystroke> keys;  // Key (and type)
    int64_t waitMs = 0;           // Wait
    int page = 0;                 // SnapPage
    std::string file;             // Snap, SnapPage, State, Tones, Wav
};

// The keystroke a key name stands for: Up, F1, Ctrl-Q, Enter, a printable character, a code.
std::optional<Keystroke> parseKeyName(std::string_view name);

// Parses one line; on failure returns false with a reason in error.
bool parseScriptLine(std::string_view line, SimCommand& command, std::string& error);

}  // namespace morvex
