// SPDX-License-Identifier: GPL-2.0-or-later
// The key-bindings screen: five prompts in turn, each refusing a key that another action holds,
// and the key file written at the end.
#include "screens/key_bindings_screen.h"

#include <array>

#include "platform/palette.h"
#include "screens/key_file.h"
#include "screens/key_names.h"
#include "screens/screen_records.h"

namespace morvex {

namespace {

struct KeyPrompt {
    uint8_t KeyBindings::*binding;
    const char* label;
    int labelX, labelY;
    // The inside of the box: the highlight's place and the bar that clears it.
    int left, top, right, bottom;
    int nameX, nameY;
};

constexpr std::array<KeyPrompt, 5> kPrompts = {{
    {&KeyBindings::moveLeft, "Move left", 160, 60, 101, 83, 219, 109, 160, 98},
    {&KeyBindings::moveRight, "Move right", 480, 60, 421, 83, 539, 109, 480, 98},
    {&KeyBindings::rotate, "Rotate", 320, 130, 261, 153, 379, 179, 320, 168},
    {&KeyBindings::drop, "Drop piece", 320, 200, 261, 223, 379, 249, 320, 238},
    {&KeyBindings::speedDown, "Speed down", 320, 270, 261, 293, 379, 319, 320, 308},
}};

void drawScreen(ScreenRecords& program) {
    ScreenServices& screen = program.screen;
    screen.setActivePage(1);
    screen.clearPage();
    screen.setDrawColour(kYellow);
    screen.setTextStyle(Font::Triplex, 4);
    screen.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
    screen.drawText(320, 20, "Redefine keys");
    screen.setDrawColour(kLightCyan);
    for (const KeyPrompt& p : kPrompts) screen.drawText(p.labelX, p.labelY, p.label);
    for (const KeyPrompt& p : kPrompts)
        screen.drawRectangle(p.left - 1, p.top - 1, p.right + 1, p.bottom + 1);

    // The KeyHighlight: a white bar as large as a box's inside, made off to the side.
    screen.setFillColour(kWhite);
    screen.fillBar(0, 300, 118, 326);
    screen.saveImage(0, 300, 118, 326, program.imageBuffer);
    screen.setFillColour(kBlack);
    screen.fillBar(0, 300, 118, 326);

    for (const KeyPrompt& p : kPrompts)
        drawKeyName(program, p.nameX, p.nameY, program.keyBindings.*p.binding);
}

uint8_t readKeyCode(ScreenRecords& program) {
    program.lastKey = program.console.readKey();
    if (program.lastKey == 0) program.lastKey = program.console.readKey();
    return program.lastKey;
}

bool heldByAnotherAction(const KeyBindings& keys, const KeyPrompt& asking, uint8_t code) {
    for (const KeyPrompt& p : kPrompts)
        if (p.binding != asking.binding && keys.*p.binding == code) return true;
    return false;
}

}  // namespace

void redefineKeys(ScreenRecords& program) {
    ScreenServices& screen = program.screen;
    drawScreen(program);
    screen.setVisualPage(1);
    for (const KeyPrompt& p : kPrompts) {
        screen.restoreImage(p.left, p.top, program.imageBuffer, PutMode::Xor);
        uint8_t code = readKeyCode(program);
        while (heldByAnotherAction(program.keyBindings, p, code)) code = readKeyCode(program);
        // The fill colour is still the black that cleared the KeyHighlight's workspace.
        screen.fillBar(p.left, p.top, p.right, p.bottom);
        program.keyBindings.*p.binding = code;
        drawKeyName(program, p.nameX, p.nameY, code);
    }
    saveKeyBindings(program);
    screen.setVisualPage(0);
}

}  // namespace morvex
