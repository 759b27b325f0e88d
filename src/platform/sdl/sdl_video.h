// The real game's window: the visual page shown at the original monitor's 4:3 shape, letterboxed
// and scaled by nearest neighbour into the window surface. Only what changed is converted, and
// the window is presented at most once per display refresh, never so late in a wait that it
// would make the wait end late.
#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen_services.h"
#include "platform/sdl/monotonic_clock.h"

namespace morvex {

class SdlVideo {
  public:
    explicit SdlVideo(const MonotonicClock& clock) : clock_(clock) {}
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    void attach(ScreenServices& screen) { screen_ = &screen; }
    // Opens the window; false with a reason when there is no display to open it on.
    bool open(std::string& reason);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    void handleWindowEvent(const SDL_WindowEvent& event);
    void toggleFullScreen();

    // Takes what changed on the visual page and presents it once its refresh slot has come,
    // unless presenting would likely last past deadlineUs, the end of the caller's wait.
    void presentIfDue(int64_t nowUs, int64_t deadlineUs = INT64_MAX);
    // True once a picture has been shown.
    bool hasPresented() const { return presented_; }
    // True while a change waits for its slot.
    bool hasPending() const { return !pending_.empty() || redrawAll_ || reshow_; }
    // True when a change waits for a slot that comes early enough to be presented before
    // deadlineUs; nextPresentUs() is that slot.
    bool presentFitsBefore(int64_t deadlineUs) const {
        return hasPending() && nextPresentUs_ + presentBudgetUs() <= deadlineUs;
    }
    int64_t nextPresentUs() const { return nextPresentUs_; }

  private:
    bool fitToSurface();
    void fillBars();
    void convert(const Rect& r);
    template <int BytesPerPixel>
    void convertRows(const Rect& r);
    void readRefreshRate();

    const MonotonicClock& clock_;
    ScreenServices* screen_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool videoInitialised_ = false;

    Rect pending_;
    bool redrawAll_ = true;  // bars and picture, after a resize or a new surface
    bool reshow_ = false;    // the surface is intact, the window lost its picture
    bool presented_ = false;
    int64_t refreshUs_ = 1000000 / 60;
    int64_t nextPresentUs_ = 0;
    // What a present has lately cost at most: the highest recent cost, forgotten slowly. A wait
    // leaves room for twice that and half a millisecond, as the cost varies with the X server.
    int64_t presentCostUs_ = 1000;
    int64_t presentBudgetUs() const { return 2 * presentCostUs_ + 500; }

    // The picture's place in the surface, and where each source column and row begins in it:
    // entry i is the first surface column (row) of source column (row) i, entry 640 (350) the end.
    int surfaceW_ = 0, surfaceH_ = 0;
    uint32_t surfaceFormat_ = 0;
    int pictureX_ = 0, pictureY_ = 0;
    std::array<int, ScreenServices::kWidth + 1> columnStart_{};
    std::array<int, ScreenServices::kHeight + 1> rowStart_{};
    std::array<uint32_t, 16> pixelOfColour_{};
};

}  // namespace morvex
