// The key bindings: "defkeys.mvx" read at start-up and written by the key-bindings screen.
#pragma once

namespace morvex {

struct Program;

inline constexpr const char* kKeyFileName = "defkeys.mvx";

void loadKeyBindings(Program& program);
void saveKeyBindings(Program& program);
void redefineKeys(Program& program);

}  // namespace morvex
