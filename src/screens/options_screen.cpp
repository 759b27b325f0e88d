// SPDX-License-Identifier: GPL-2.0-or-later
// The options screen: built on page 0 behind page 1, then a frame loop of spinners and keys.
#include "screens/options_screen.h"

#include "platform/palette.h"
#include "screens/high_score_screen.h"
#include "screens/key_bindings_screen.h"
#include "screens/option_rows.h"
#include "screens/screen_records.h"
#include "screens/spinners.h"

namespace morvex {

namespace {

constexpr int kClickHz = 1000;
constexpr int16_t kLastFrame = 840;
// Put in lastKey after the key-bindings screen: matches none of the keys this screen acts on,
// so the last key given there neither starts a game nor quits.
constexpr uint8_t kNoAction = 14;

constexpr const char* kCreditLines[2] = {
    "A re-creation of the falling-blocks game Morvex",
    "Re-created in 2026",
};

constexpr const char* kHelpLines[3] = {
    "Up/down arrows move pointer, <SPACE> to cycles options.",
    "<F1> for high scores, <F10> to redefine keys, <CTRL-S> disables",
    "sound during game, <ENTER> starts game, <CTRL-Q> quits to DOS.",
};

// Builds the highlight on page 1, 61 by 19 pixels, white on rows 4 to 14 and grey towards the
// edges. XOR with white turns white text on black into black text on white. Page 1 is left active,
// so the caller has to select page 0 before drawing there.
void makeValueHighlight(ScreenRecords& program) {
    ScreenServices& screen = program.screen;
    screen.setActivePage(1);
    screen.setFillColour(kWhite);
    screen.fillBar(0, 4, 60, 14);
    for (int k = 0; k <= 3; ++k) {
        // Integer halving gives two steps of grey: k 0 and 1 colour rows 3, 2, 15 and 16 with
        // kLightGrey, k 2 and 3 colour rows 1, 0, 17 and 18 with the next colour up.
        screen.setDrawColour(kLightGrey + k / 2);
        screen.drawLine(0, 3 - k, 60, 3 - k);
        screen.drawLine(0, 15 + k, 60, 15 + k);
    }
    screen.saveImage(0, 0, 60, 18, program.imageBuffer);
    screen.setFillColour(kBlack);
    screen.fillBar(0, 0, 60, 18);
}

void drawTexts(ScreenServices& screen) {
    screen.setTextStyle(Font::Triplex, 4);
    screen.setDrawColour(kLightBlue);
    screen.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
    screen.drawText(320, 20, "Morvex");

    screen.setTextStyle(Font::Default, 1);
    screen.setDrawColour(kYellow);
    screen.drawText(320, 56, kCreditLines[0]);
    screen.drawText(320, 67, kCreditLines[1]);
    screen.drawText(320, 78, "Release version 1.0");

    screen.setTextJustify(HorizontalJustify::Left, VerticalJustify::Top);
    screen.setDrawColour(kWhite);
    for (const ValueText& line : optionValueTexts()) screen.drawText(250, line.y, line.text);
    screen.setDrawColour(kLightRed);
    for (int row = 1; row <= kOptionRowCount; ++row)
        screen.drawText(50, optionRow(row).y, optionRow(row).label);
    screen.setDrawColour(kLightMagenta);
    screen.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Top);
    for (int i = 0; i < 3; ++i) screen.drawText(320, 320 + 10 * i, kHelpLines[i]);
    // The pointer is drawn in this justification for as long as the screen is up.
    screen.setTextJustify(HorizontalJustify::Left, VerticalJustify::Top);
}

// Page 1 is shown while page 0 is drawn, which keeps the half-built page out of sight. The
// highlights must follow clearPage and the texts: XOR over a leftover highlight would remove it,
// and text drawn on top of one would not be inverted.
void rebuild(ScreenRecords& program) {
    ScreenServices& screen = program.screen;
    OptionsScreenState& state = program.optionsScreen;
    state.selectedRow = 1;
    makeValueHighlight(program);
    screen.setVisualPage(1);
    screen.setActivePage(0);
    screen.clearPage();
    drawTexts(screen);
    // Still true from the key that ended the previous run; left so, it would stop runFrames after
    // a single frame.
    state.leave = false;
    for (int row = 1; row <= kOptionRowCount; ++row) highlightCurrentValue(program, row);
    state.selectedRow = 1;
    drawPointer(program);
    for (int i = 1; i <= kSpinnerCount; ++i) state.spinnerPhase[i] = static_cast<int16_t>(13 - i);
    screen.setVisualPage(0);
}

// Goes by the code alone, so a capital letter equal to a scan code acts like that key: 'H' is 72,
// the same as kScanUp.
void actOnKey(ScreenRecords& program) {
    OptionsScreenState& state = program.optionsScreen;
    switch (program.lastKey) {
        case kKeySpace: {
            const int row = state.selectedRow;
            int16_t& value = program.gameSettings.*optionRow(row).field;
            // The first call removes the highlight while the field still holds the old value, the
            // second draws it for the new one. Changing the value first would leave the old box
            // lit.
            highlightCurrentValue(program, row);
            value = nextOptionValue(row, value);
            highlightCurrentValue(program, row);
            program.console.startTone(kClickHz);  // the click sounds even with the sound off
            break;
        }
        case kScanUp:
            erasePointer(program);
            state.selectedRow = state.selectedRow == 1 ? kOptionRowCount : state.selectedRow - 1;
            drawPointer(program);
            break;
        case kScanDown:
            erasePointer(program);
            state.selectedRow = state.selectedRow == kOptionRowCount ? 1 : state.selectedRow + 1;
            drawPointer(program);
            break;
        case kScanF10:
        case kKeyEnter:
        case kKeyCtrlQ:
        case kScanF1:
            // Ends the loop once the current frame is finished; showOptionsScreen then looks at
            // lastKey to see which of the four keys it was.
            state.leave = true;
            break;
        default:
            break;
    }
}

void runFrames(ScreenRecords& program) {
    OptionsScreenState& state = program.optionsScreen;
    ConsoleServices& console = program.console;
    do {
        for (int i = 1; i <= kSpinnerCount; ++i) {
            const SpinnerPoint c = spinnerCentre(i);
            drawSpinner(program, c.x, c.y, state.spinnerPhase[i]);
        }
        console.delayMs(kOptionsFrameDelayMs);
        // One code a frame: an arrow key's 0 is read in one frame, its scan code in the next.
        if (console.keyPressed()) {
            program.lastKey = console.readKey();
            actOnKey(program);
        }
        // Needs the phases this frame was drawn with, so it has to run before
        // advanceSpinnerPhases.
        for (int i = 1; i <= kSpinnerCount; ++i) {
            const SpinnerPoint c = spinnerCentre(i);
            eraseSpinnerTail(program, c.x, c.y, state.spinnerPhase[i]);
        }
        advanceSpinnerPhases(program);
        // Runs from 1 to 840 and then back to 1; the value 0 occurs only before the first frame.
        if (++state.animationFrame > kLastFrame) state.animationFrame = 1;
        // Ends the click that Space may have started earlier in this frame.
        console.stopTone();
    } while (!state.leave);
}

}  // namespace

// F10 comes back through the inner loop with the frame counter running on, F1 through the outer
// loop with the counter at 0. Both pass through rebuild, which resets pointer and spinners but
// leaves gameSettings alone. Enter and Ctrl-Q return, with their code in lastKey for the caller.
void showOptionsScreen(ScreenRecords& program) {
    for (;;) {
        buildSpinnerCircle(program);
        program.optionsScreen.animationFrame = 0;
        for (;;) {
            rebuild(program);
            runFrames(program);
            if (program.lastKey != kScanF10) break;
            redefineKeys(program);
            program.lastKey = kNoAction;
        }
        if (program.lastKey != kScanF1) return;
        // No stored score is negative, so -1 ranks nowhere and the table is only shown.
        program.gameState.score = -1;
        // Puts F1's code back over whatever showHighScores leaves in lastKey, such as the Enter
        // that closed the table.
        const uint8_t remembered = program.lastKey;
        showHighScores(program);
        program.lastKey = remembered;
    }
}

}  // namespace morvex
