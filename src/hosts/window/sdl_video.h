// SPDX-License-Identifier: GPL-2.0-or-later
// The real game's window: the visual page shown at the original monitor's 4:3 shape, letterboxed
// in black and scaled by nearest neighbour into the window surface, laid out for the size the
// window really has. Only what changed is converted, and the window is presented at most once per
// display refresh, never so late in a wait that it would make the wait end late. The window never
// gets so small that a column of the picture would drop out, and it knows when nobody can see it.
#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/shared/desktop_settings.h"
#include "hosts/shared/monotonic_clock.h"
#include "hosts/shared/present_slots.h"
#include "platform/screen_services.h"

namespace morvex {

class SdlVideo {
  public:
    // The smallest window: 640 columns for the 640 of the picture, at the monitor's 4:3.
    static constexpr int kMinimumWidth = 640;
    static constexpr int kMinimumHeight = 480;

    SdlVideo(const MonotonicClock& clock, const DesktopSettings& settings)
        : clock_(clock), scale_(settings.scale), startFullScreen_(settings.fullscreen) {}
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    void attach(ScreenServices& screen) { screen_ = &screen; }
    // Opens the window; false with a reason when there is no display to open it on.
    bool open(std::string& reason);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    void setTitle(const char* title);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void toggleFullScreen();
    // Hidden or minimised: nobody can see the game.
    bool hidden() const { return window_ && hidden_; }

    // Takes what changed on the visual page and presents it once its refresh slot has come, or
    // as the caller's wait begins when the slot comes early in it (see PresentSlots), unless
    // presenting would likely last past deadlineUs, the end of that wait. True when it presented
    // (and so spoke with the display).
    bool presentIfDue(int64_t nowUs, int64_t deadlineUs = INT64_MAX);
    // True once a picture has been shown.
    bool hasPresented() const { return presented_; }
    // True while a change waits for its slot.
    bool hasPending() const { return !pending_.empty() || redrawAll_ || reshow_; }
    // True when a change waits for a slot to be woken for, one that comes early enough to be
    // presented before deadlineUs, the end of a wait begun at nowUs; nextPresentUs() is that slot.
    bool presentFitsBefore(int64_t nowUs, int64_t deadlineUs) const {
        return hasPending() && !hidden_ &&
               slots_.choose(nowUs, deadlineUs) == PresentSlots::Choice::AtSlot &&
               slots_.nextUs() + presentBudgetUs() <= deadlineUs;
    }
    int64_t nextPresentUs() const { return slots_.nextUs(); }
    // Whether a wait from nowUs to deadlineUs, before one to nextDeadlineUs, may end at once, the
    // program drawing its next frame ahead, while the change that waits is shown only with that
    // frame anyway (see PresentSlots).
    bool mayDrawAhead(int64_t nowUs, int64_t deadlineUs, int64_t nextDeadlineUs) const {
        return window_ && hasPending() && !hidden_ &&
               slots_.mayDrawAhead(nowUs, deadlineUs, nextDeadlineUs);
    }

  private:
    void setIcon();
    bool fullScreen() const;
    void readRealSize();
    void keepMinimumSize();
    void layOut();
    bool fitToSurface();
    void fillBars();
    void convert(const Rect& r);
    void sendChanges();
    template <int BytesPerPixel>
    void convertRows(const Rect& r);
    void readRefreshRate();

    const MonotonicClock& clock_;
    ScreenServices* screen_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool videoInitialised_ = false;
    ScaleMode scale_;
    bool startFullScreen_;
    bool hidden_ = false;
    // Full screen made by moving and sizing the window, where no window manager would do it; the
    // window's place before it.
    bool ownFullScreen_ = false;
    SDL_Rect windowedRect_{};
    // The size of the window in pixels, as SDL last reported it.
    int realW_ = 0, realH_ = 0;
    bool realSizeStale_ = true;
    // The window was asked back to the minimum size; asked in vain, it is not asked again until
    // it has been large enough once, so that nothing fights a tiling window manager.
    bool grewBack_ = false;

    ChangedAreas pending_;
    bool redrawAll_ = true;  // bars and picture, after a resize or a new surface
    bool reshow_ = false;    // the surface is intact, the window lost its picture
    bool presented_ = false;
    bool unpopulated_ = false;  // the surface is new, its pages not yet touched
    // Whether the screen saver is still to be held off, at the first picture shown.
    bool holdScreenSaverOff_ = false;
    PresentSlots slots_;
    // What a present has lately cost at most: the highest recent cost, forgotten slowly. A wait
    // leaves room for twice that and half a millisecond, as the cost varies with the display
    // server.
    int64_t presentCostUs_ = 1000;
    int64_t presentBudgetUs() const { return 2 * presentCostUs_ + 500; }

    // The picture's place in the surface, and where each source column and row begins in it:
    // entry i is the first surface column (row) of source column (row) i, entry 640 (350) the end.
    int surfaceW_ = 0, surfaceH_ = 0;
    int areaW_ = 0, areaH_ = 0;  // the part of the surface that the window shows
    uint32_t surfaceFormat_ = 0;
    int pictureX_ = 0, pictureY_ = 0;
    std::array<int, ScreenServices::kWidth + 1> columnStart_{};
    // How many surface columns each source column covers when all cover the same; 0 when not.
    int columnPx_ = 0;
    std::array<int, ScreenServices::kHeight + 1> rowStart_{};
    std::array<uint32_t, 16> pixelOfColour_{};
};

}  // namespace morvex
