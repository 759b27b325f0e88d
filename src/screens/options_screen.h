// The title and options screen: spinners, the ">>" pointer, eight options, F1, F10, Enter, Ctrl-Q.
#pragma once

namespace morvex {

struct Program;

void showOptionsScreen(Program& program);

}  // namespace morvex
