// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/sdl_video.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "hosts/shared/bench_log.h"
#include "hosts/shared/quiet_standard_error.h"
#include "hosts/window/window_icon.h"
#include "hosts/window/window_titles.h"
#include "platform/palette.h"

namespace morvex {

namespace {

// The window opens at the largest of these that fits the desktop.
constexpr SDL_Point kWindowSizes[] = {{1280, 960}, {960, 720}, {640, 480}};

// SDL falls back to an invisible window when there is no display; unless the player asked for
// such a driver, that is no display at all.
bool isHeadlessDriver(const char* driver) {
    if (!driver) return true;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return !(asked && std::strstr(asked, driver));
}

// Touches every whole page of a new surface's rows top to bottom (not included) in one call
// rather than one fault per page, which on a large window is most of the first frame's cost. A
// system without it just faults as before.
void populateRows(SDL_Surface* surface, int top, int bottom) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto pixels = reinterpret_cast<uintptr_t>(surface->pixels);
    const auto pitch = static_cast<uintptr_t>(surface->pitch);
    const uintptr_t begin = pixels + pitch * static_cast<uintptr_t>(top);
    const uintptr_t end = pixels + pitch * static_cast<uintptr_t>(bottom);
    const uintptr_t first = (begin + page - 1) / page * page;
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), (end - first) / page * page, MADV_POPULATE_WRITE);
#else
    (void)surface;
    (void)top;
    (void)bottom;
#endif
}

// A row of source pixels into four-byte surface pixels, each ColumnPx wide: the whole scales of
// the usual window sizes, where the compiler can unroll what the general loop must count.
template <int ColumnPx>
void spreadRow(uint8_t* at, const uint8_t* source, int count,
               const std::array<uint32_t, 16>& pixelOfColour) {
    for (int i = 0; i < count; ++i) {
        const uint32_t pixel = pixelOfColour[source[i] & 15];
        for (int c = 0; c < ColumnPx; ++c, at += 4) std::memcpy(at, &pixel, 4);
    }
}

// Whether a window manager frames the window and so would carry out a request for full screen.
// An X server with none takes such a request from SDL without acting on it; a framed window
// there has borders of some size. Elsewhere (Wayland) the compositor does full screen itself.
bool underWindowManager(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return true;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return true;
    return top + left + bottom + right > 0;
}

SDL_Point defaultWindowSize() {
    SDL_Rect desktop{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) desktop = {0, 0, mode.w, mode.h};
    }
    for (const SDL_Point& size : kWindowSizes)
        if (size.x <= desktop.w && size.y <= desktop.h) return size;
    return kWindowSizes[std::size(kWindowSizes) - 1];
}

template <int BytesPerPixel>
inline void storePixel(uint8_t* at, uint32_t pixel) {
    if constexpr (BytesPerPixel == 4) {
        std::memcpy(at, &pixel, 4);
    } else if constexpr (BytesPerPixel == 2) {
        const auto p16 = static_cast<uint16_t>(pixel);
        std::memcpy(at, &p16, 2);
    } else {
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
        at[0] = static_cast<uint8_t>(pixel >> 16);
        at[1] = static_cast<uint8_t>(pixel >> 8);
        at[2] = static_cast<uint8_t>(pixel);
#else
        at[0] = static_cast<uint8_t>(pixel);
        at[1] = static_cast<uint8_t>(pixel >> 8);
        at[2] = static_cast<uint8_t>(pixel >> 16);
#endif
    }
}

}  // namespace

SdlVideo::~SdlVideo() {
    close();
}

bool SdlVideo::open(std::string& reason) {
    // The screen saver is held off once the first picture is shown: asking the desktop for that
    // connects to its session bus, which the window need not wait for. A player's own SDL
    // setting that allows the screen saver goes first, as it would in SDL.
    holdScreenSaverOff_ = !SDL_GetHintBoolean(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, SDL_FALSE);
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    {
        // Each display library that SDL tries and that finds no display says so on the standard
        // error; the game's own message tells the player instead.
        const QuietStandardError quiet;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            reason = SDL_GetError();
            return false;
        }
    }
    videoInitialised_ = true;
    // X has a window surface of its own in memory shared with the server, which SDL would
    // otherwise pass over for a texture and a graphics library it must load first; the player's
    // own SDL setting goes first. Wayland has none, so SDL's choice stands there.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (isHeadlessDriver(SDL_GetCurrentVideoDriver())) {
        close();
        reason = "no display";
        return false;
    }
    const SDL_Point size = defaultWindowSize();
    window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                               size.y, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        reason = SDL_GetError();
        close();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
    setIcon();
    unpopulated_ = false;
    SDL_StartTextInput();
    readRefreshRate();
    pending_.clear();
    redrawAll_ = true;
    reshow_ = false;
    slots_.reset();
    surface_ = nullptr;
    surfaceW_ = surfaceH_ = 0;
    hidden_ = false;
    ownFullScreen_ = false;
    realSizeStale_ = true;
    grewBack_ = false;
    // SDL shows the window as it makes it, so a window manager's frame is known by now.
    if (startFullScreen_) toggleFullScreen();
    return true;
}

void SdlVideo::setIcon() {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kWindowIconSide, kWindowIconSide, 32,
                                                       SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    for (int y = 0; y < kWindowIconSide; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) +
                                                static_cast<ptrdiff_t>(y) * icon->pitch);
        for (int x = 0; x < kWindowIconSide; ++x) row[x] = windowIconArgb(y * kWindowIconSide + x);
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void SdlVideo::setTitle(const char* title) {
    if (window_) SDL_SetWindowTitle(window_, title);
}

void SdlVideo::close() {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    surface_ = nullptr;
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInitialised_ = false;
}

void SdlVideo::readRefreshRate() {
    SDL_DisplayMode mode;
    int hz = 60;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        hz = mode.refresh_rate;
    slots_.setRefreshUs(1000000 / hz);
}

void SdlVideo::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            redrawAll_ = true;
            realSizeStale_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            reshow_ = true;
            hidden_ = false;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            hidden_ = true;
            break;
        // The keyboard's focus, too, goes only to a window that can be seen.
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            hidden_ = false;
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            readRefreshRate();
            break;
        default:
            break;
    }
}

bool SdlVideo::fullScreen() const {
    return ownFullScreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlVideo::toggleFullScreen() {
    redrawAll_ = true;
    realSizeStale_ = true;
    if (ownFullScreen_) {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowedRect_.w, windowedRect_.h);
        SDL_SetWindowPosition(window_, windowedRect_.x, windowedRect_.y);
        ownFullScreen_ = false;
        return;
    }
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full && !underWindowManager(window_)) {
        // SDL would ask a window manager for full screen and, with none there to do it, take it
        // as done while the window kept its size: the window covers the screen itself instead.
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0)
            return;
        readRealSize();
        SDL_GetWindowPosition(window_, &windowedRect_.x, &windowedRect_.y);
        windowedRect_.w = realW_;
        windowedRect_.h = realH_;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        ownFullScreen_ = true;
        return;
    }
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlVideo::readRealSize() {
    realSizeStale_ = false;
    SDL_GetWindowSizeInPixels(window_, &realW_, &realH_);
}

// A window manager keeps the window at its minimum size; without one, a window made smaller is
// asked back to it, once: a request that something refuses is not made again until the window
// has been seen at its least size.
void SdlVideo::keepMinimumSize() {
    if (fullScreen()) return;
    const auto bigEnough = [this] { return realW_ >= kMinimumWidth && realH_ >= kMinimumHeight; };
    if (bigEnough()) {
        grewBack_ = false;
        return;
    }
    if (grewBack_) return;
    SDL_SetWindowSize(window_, std::max(realW_, kMinimumWidth), std::max(realH_, kMinimumHeight));
    readRealSize();
    // Carried out at once, as it is without a window manager: the window may be made smaller
    // again before the event of this resize has been read, and must then be asked back again.
    grewBack_ = !bigEnough();
}

// Fetches the window surface, which SDL renews after a resize, and when its size or format has
// changed lays the picture out in it afresh. False when the window has no surface just now.
bool SdlVideo::fitToSurface() {
    if (realSizeStale_) {
        readRealSize();
        keepMinimumSize();
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    // The picture goes where the window really is, which SDL's surface may overhang.
    const int areaW = std::min(surface->w, realW_ > 0 ? realW_ : surface->w);
    const int areaH = std::min(surface->h, realH_ > 0 ? realH_ : surface->h);
    if (surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_ ||
        surface->format->format != surfaceFormat_ || areaW != areaW_ || areaH != areaH_) {
        if (surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_)
            unpopulated_ = true;
        surface_ = surface;
        surfaceW_ = surface->w;
        surfaceH_ = surface->h;
        surfaceFormat_ = surface->format->format;
        areaW_ = areaW;
        areaH_ = areaH;
        // The original monitor showed its 640x350 on a 4:3 tube: the widest 4:3 box that fits,
        // or the widest whole multiple of 640 columns, each source column as wide as the next.
        int pictureW = areaW, pictureH = areaW * 3 / 4;
        if (pictureH > areaH) {
            pictureH = areaH;
            pictureW = areaH * 4 / 3;
        }
        const int multiple = std::min(areaW / kMinimumWidth, areaH / kMinimumHeight);
        if (scale_ == ScaleMode::Integer && multiple >= 1) {
            pictureW = multiple * kMinimumWidth;
            pictureH = multiple * kMinimumHeight;
        }
        pictureX_ = (areaW - pictureW) / 2;
        pictureY_ = (areaH - pictureH) / 2;
        for (int x = 0; x <= ScreenServices::kWidth; ++x)
            columnStart_[x] = pictureX_ + x * pictureW / ScreenServices::kWidth;
        columnPx_ = pictureW % ScreenServices::kWidth == 0 ? pictureW / ScreenServices::kWidth : 0;
        for (int y = 0; y <= ScreenServices::kHeight; ++y)
            rowStart_[y] = pictureY_ + y * pictureH / ScreenServices::kHeight;
        for (int c = 0; c < 16; ++c) {
            const uint32_t rgb = kPaletteRgb[c];
            pixelOfColour_[c] = SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16),
                                           static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
        }
        redrawAll_ = true;
    }
    return true;
}

// The black bars beside or above and below the picture; the picture covers the rest.
void SdlVideo::fillBars() {
    const int right = columnStart_[ScreenServices::kWidth];
    const int bottom = rowStart_[ScreenServices::kHeight];
    const SDL_Rect bars[] = {{0, 0, surfaceW_, pictureY_},
                             {0, bottom, surfaceW_, surfaceH_ - bottom},
                             {0, pictureY_, pictureX_, bottom - pictureY_},
                             {right, pictureY_, surfaceW_ - right, bottom - pictureY_}};
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface_, &bar, pixelOfColour_[kBlack]);
}

bool SdlVideo::presentIfDue(int64_t nowUs, int64_t deadlineUs) {
    if (!window_ || !screen_) return false;
    pending_.add(screen_->takeVisualChanges());
    if (!hasPending() || hidden_) return false;
    if (slots_.choose(nowUs, deadlineUs) != PresentSlots::Choice::Now) return false;
    if (nowUs + presentBudgetUs() > deadlineUs) return false;
    // A window without a surface just now (while it is being remade) is tried again next slot.
    slots_.presented(nowUs);
    if (!fitToSurface()) return true;
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return true;
    // The pages of a new surface are touched at once when it is first drawn, not one fault each.
    if (unpopulated_) populateRows(surface_, 0, surfaceH_);
    unpopulated_ = false;
    if (redrawAll_) {
        fillBars();
        convert({0, 0, ScreenServices::kWidth - 1, ScreenServices::kHeight - 1});
    } else {
        for (const Rect& r : pending_) convert(r);
    }
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    sendChanges();
    if (holdScreenSaverOff_) {
        SDL_DisableScreenSaver();
        holdScreenSaverOff_ = false;
    }
    pending_.clear();
    redrawAll_ = false;
    reshow_ = false;
    presented_ = true;
    const int64_t costUs = clock_.nowUs() - nowUs;
    presentCostUs_ = std::max(costUs, presentCostUs_ - presentCostUs_ / 16);
    return true;
}

// Hands the surface's changed parts to the display: the whole window after a redraw or when it
// lost its picture, else each area on its own (the twelve spinners of the options screen are
// twelve small areas, not the strip they lie in).
void SdlVideo::sendChanges() {
    if (redrawAll_ || reshow_) {
        SDL_UpdateWindowSurface(window_);
        benchlog::present(0, 0, ScreenServices::kWidth - 1, ScreenServices::kHeight - 1);
        return;
    }
    std::array<SDL_Rect, ChangedAreas::kMost> areas;
    int count = 0;
    for (const Rect& r : pending_) {
        const SDL_Rect area{columnStart_[r.x1], rowStart_[r.y1],
                            columnStart_[r.x2 + 1] - columnStart_[r.x1],
                            rowStart_[r.y2 + 1] - rowStart_[r.y1]};
        if (area.w > 0 && area.h > 0) areas[count++] = area;
    }
    if (count > 0) SDL_UpdateWindowSurfaceRects(window_, areas.data(), count);
    const Rect all = pending_.bounds();
    benchlog::present(all.x1, all.y1, all.x2, all.y2);
}

void SdlVideo::convert(const Rect& r) {
    switch (surface_->format->BytesPerPixel) {
        case 4:
            convertRows<4>(r);
            break;
        case 3:
            convertRows<3>(r);
            break;
        case 2:
            convertRows<2>(r);
            break;
        default:
            break;  // no desktop of today offers fewer colours than these
    }
}

// Each source row is converted once into its first surface row, which is then copied to the
// other surface rows that the same source row covers.
template <int BytesPerPixel>
void SdlVideo::convertRows(const Rect& r) {
    const uint8_t* page = screen_->page(screen_->visualPage());
    auto* pixels = static_cast<uint8_t*>(surface_->pixels);
    const int pitch = surface_->pitch;
    const int left = columnStart_[r.x1];
    const size_t rowBytes = static_cast<size_t>(columnStart_[r.x2 + 1] - left) * BytesPerPixel;
    for (int y = r.y1; y <= r.y2; ++y) {
        const int top = rowStart_[y];
        const int bottom = rowStart_[y + 1];
        if (top == bottom) continue;  // a window under 350 rows high drops some rows
        uint8_t* first = pixels + static_cast<ptrdiff_t>(top) * pitch + left * BytesPerPixel;
        const uint8_t* source = page + y * ScreenServices::kWidth;
        const int count = r.x2 - r.x1 + 1;
        switch (BytesPerPixel == 4 ? columnPx_ : 0) {
            case 1:
                spreadRow<1>(first, source + r.x1, count, pixelOfColour_);
                break;
            case 2:
                spreadRow<2>(first, source + r.x1, count, pixelOfColour_);
                break;
            case 4:
                spreadRow<4>(first, source + r.x1, count, pixelOfColour_);
                break;
            default: {
                uint8_t* at = first;
                for (int x = r.x1; x <= r.x2; ++x) {
                    const uint32_t pixel = pixelOfColour_[source[x] & 15];
                    for (int c = columnStart_[x]; c < columnStart_[x + 1]; ++c, at += BytesPerPixel)
                        storePixel<BytesPerPixel>(at, pixel);
                }
                break;
            }
        }
        for (int row = top + 1; row < bottom; ++row)
            std::memcpy(pixels + static_cast<ptrdiff_t>(row) * pitch + left * BytesPerPixel, first,
                        rowBytes);
    }
}

}  // namespace morvex
