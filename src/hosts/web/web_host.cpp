// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/screen_services.h"
#include "hosts/web/dom_keys.h"

// The page's side of each service lives in morvex_page.js, as the object MorvexPage.

EM_JS(int, pageOpenCanvas, (), { return MorvexPage.openCanvas() ? 1 : 0; });
EM_JS(void, pageCloseCanvas, (), { MorvexPage.closeCanvas(); });
EM_JS(double, pageNowUs, (), { return MorvexPage.clock.nowUs(); });
EM_JS(double, pageSeed, (), { return MorvexPage.seed(); });
EM_JS(void, pageShowChanges, (const uint8_t* page, int x1, int y1, int x2, int y2),
      { MorvexPage.picture.changed(page, x1, y1, x2, y2); });
EM_JS(void, pageToggleFullScreen, (), { MorvexPage.toggleFullScreen(); });
EM_JS(void, pageSetTone, (double atUs, int hz), { MorvexPage.sound.setTone(atUs, hz); });
EM_JS(void, pageWrite, (const char* text, int size),
      { MorvexPage.output(UTF8ToString(text, size)); });
EM_JS(void, pageShowEnd, (int status), { MorvexPage.showEnd(status); });
// The next keydown into the buffers: returns 0 when none is waiting, else 1 with Ctrl as 2, the
// left Alt as 4 and a repeat as 8.
EM_JS(int, pageNextKey, (char* key, int keySize, char* code, int codeSize), {
    const down = MorvexPage.keys.next();
    if (!down) return 0;
    stringToUTF8(down.key, key, keySize);
    stringToUTF8(down.code, code, codeSize);
    return 1 | (down.ctrl ? 2 : 0) | (down.leftAlt ? 4 : 0) | (down.repeat ? 8 : 0);
});
// Lets the page run for up to ms milliseconds (0: only what is due now), or until a key comes
// when wakeOnKey is set.
EM_ASYNC_JS(void, pageWait, (double ms, int wakeOnKey),
            { await MorvexPage.wait(ms, wakeOnKey != 0); });
// Writes the file at path into the browser's storage: 0 once it is there, 1 when the storage is
// full, 2 when it failed otherwise.
EM_ASYNC_JS(int, pageStoreFile, (const char* path),
            { return await MorvexPage.storage.store(UTF8ToString(path)); });

namespace morvex {

namespace {

// Browsers hold a timer that a timer's callback sets for at least 4 ms; a wait shorter than that
// passes in turns of the page's event loop instead.
constexpr int64_t kTimerFloorUs = 4000;
// A wait that no key ends sleeps in slices of at most this, so that a wait for ever still looks
// at the clock now and then.
constexpr int64_t kSleepSliceUs = 1000000;

constexpr int kStoreFull = 1;

}  // namespace

bool WebHost::openDisplay(std::string& reason) {
    displayOpen_ = pageOpenCanvas() != 0;
    if (!displayOpen_) reason = "the page has no canvas to draw on";
    return displayOpen_;
}

void WebHost::closeDisplay() {
    displayOpen_ = false;
    pageCloseCanvas();
}

int64_t WebHost::nowUs() {
    return static_cast<int64_t>(pageNowUs());
}

uint32_t WebHost::clockSeed() {
    return static_cast<uint32_t>(static_cast<int64_t>(pageSeed()));
}

void WebHost::setTone(int64_t atUs, int hz) {
    pageSetTone(static_cast<double>(atUs), hz);
}

void WebHost::writeOutput(std::string_view text) {
    pageWrite(text.data(), static_cast<int>(text.size()));
}

int WebHost::storeFile(const std::string& path) {
    const int result = pageStoreFile(path.c_str());
    if (result == 0) return 0;
    return result == kStoreFull ? ENOSPC : EIO;
}

void WebHost::showEnd(int status) {
    pageShowEnd(status);
}

void WebHost::takeInput(KeyQueue& keys) {
    std::array<char, 64> key{};
    std::array<char, 64> code{};
    for (;;) {
        const int flags = pageNextKey(key.data(), key.size(), code.data(), code.size());
        if (flags == 0) return;
        const DomKeyDown down{key.data(), code.data(), (flags & 2) != 0, (flags & 4) != 0};
        const bool repeat = (flags & 8) != 0;
        if (deliverKeyDown(keyboard_, down, keys) == WindowRequest::ToggleFullScreen && !repeat)
            pageToggleFullScreen();
    }
}

// The page draws what changed at its next animation frame, from the visual page as it is then.
void WebHost::present() {
    if (!displayOpen_ || !screen_) return;
    // The page's canvas takes one rectangle: the one holding every change.
    const Rect changed = screen_->takeVisualChanges().bounds();
    if (changed.empty()) return;
    pageShowChanges(screen_->page(screen_->visualPage()), changed.x1, changed.y1, changed.x2,
                    changed.y2);
}

void WebHost::pump(KeyQueue& keys) {
    takeInput(keys);
    present();
}

void WebHost::waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) {
    for (;;) {
        pump(keys);
        if (wakeOnKey && !keys.empty()) return;
        const int64_t now = nowUs();
        if (now >= deadlineUs) return;
        const int64_t leftUs = std::min(deadlineUs - now, kSleepSliceUs);
        // A timer wakes late, never early: it is set for the whole milliseconds left, and the
        // rest is waited out in turns of the event loop.
        pageWait(leftUs >= kTimerFloorUs ? static_cast<double>(leftUs / 1000) : 0.0,
                 wakeOnKey ? 1 : 0);
    }
}

}  // namespace morvex
