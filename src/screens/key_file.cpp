// SPDX-License-Identifier: GPL-2.0-or-later
// "defkeys.mvx": five bytes, left, right, drop, speed down, rotate.
#include "screens/key_file.h"

#include "screens/screen_records.h"

namespace morvex {

// The bytes carry no labels, so the order of these reads is the format: 75 77 80 72 13 gives drop
// 80 and rotate 13.
void loadKeyBindings(ScreenRecords& program) {
    ConsoleServices& console = program.console;
    KeyBindings& keys = program.keyBindings;
    console.openForReading(kKeyFileName);
    keys.moveLeft = console.readChar();
    keys.moveRight = console.readChar();
    keys.drop = console.readChar();
    keys.speedDown = console.readChar();
    keys.rotate = console.readChar();
    console.closeFile();
}

// Must write in the order that loadKeyBindings reads. Rotate goes last, although the prompts ask
// for it third; swapping two lines here would exchange those keys after a restart.
void saveKeyBindings(ScreenRecords& program) {
    ConsoleServices& console = program.console;
    const KeyBindings& keys = program.keyBindings;
    console.createFile(kKeyFileName);
    console.writeChar(keys.moveLeft);
    console.writeChar(keys.moveRight);
    console.writeChar(keys.drop);
    console.writeChar(keys.speedDown);
    console.writeChar(keys.rotate);
    console.closeFile();
}

}  // namespace morvex
