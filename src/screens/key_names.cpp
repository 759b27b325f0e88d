// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/key_names.h"

#include "platform/palette.h"
#include "screens/screen_records.h"

namespace morvex {

std::string keyName(uint8_t code) {
    switch (code) {
        case kKeyEnter:
            return "Enter";
        case kKeySpace:
            return "Space";
        case kScanUp:
            return "UpArr";
        case kScanLeft:
            return "LtArr";
        case kScanRight:
            return "RtArr";
        case kScanDown:
            return "DnArr";
        default:
            break;
    }
    // Comes after the switch because the arrows' scan codes coincide with capitals. 'h' (104)
    // folds to 72 here and shows as "H"; folded before the switch, it would match kScanUp and show
    // as "UpArr".
    if (code >= 'a' && code <= 'z') code = static_cast<uint8_t>(code - ('a' - 'A'));
    return std::string(1, static_cast<char>(code));
}

// Font, colour and centring stay set on return, so a caller that draws other text next has to set
// its own.
void drawKeyName(ScreenRecords& program, int x, int y, uint8_t code) {
    ScreenServices& screen = program.screen;
    screen.setTextStyle(Font::Default, 2);
    screen.setDrawColour(kWhite);
    screen.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
    screen.drawText(x, y, keyName(code));
}

}  // namespace morvex
