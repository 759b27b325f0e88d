// Interim text: the text box only; glyphs come with the fonts.
#include "platform/screen_services.h"

namespace morvex {

int ScreenServices::textWidth(std::string_view text) const {
    return 8 * textSize_ * static_cast<int>(text.size());
}
int ScreenServices::textHeight() const { return 8 * textSize_; }
void ScreenServices::drawText(int, int, std::string_view) {}

}  // namespace morvex
