// Interim options screen: shows the title and returns on Enter or Ctrl-Q.
#include "screens/options_screen.h"

#include "app/program.h"

namespace morvex {

void showOptionsScreen(Program& program) {
    ScreenServices& screen = program.screen;
    screen.setActivePage(0);
    screen.setVisualPage(0);
    screen.clearPage();
    screen.setTextStyle(Font::Default, 2);
    screen.setDrawColour(9);
    screen.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
    screen.drawText(320, 20, "Morvex");
    for (;;) {
        program.lastKey = program.console.readKey();
        if (program.lastKey == kKeyEnter || program.lastKey == kKeyCtrlQ) return;
    }
}

}  // namespace morvex
