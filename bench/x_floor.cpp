// SPDX-License-Identifier: GPL-2.0-or-later
#include "x_floor.h"

namespace morvex::bench {

using testing::monotonicUs;

FloorScript recordFrames(XClient& x, const ScreenWindow& w, const std::string& screen,
                         int64_t lengthUs) {
    FloorScript script{screen, w.width, w.height, lengthUs, {}};
    // Changes from before the recording would otherwise land in its first frame.
    x.forgetDamages();
    const int64_t startUs = monotonicUs();
    // Each wait is limited to what remains: 500000 us into a recording of 2000000, damages gets
    // 1500000. A still screen therefore ends the recording on time, with no frames.
    for (int64_t now = startUs; now - startUs < lengthUs; now = monotonicUs())
        for (const Damage& d : x.damages(startUs + lengthUs - now)) addArea(script, w, d, startUs);
    return script;
}

namespace {

// One present: the frame's areas converted and sent, once the server has copied the last one.
void present(XClient& x, const ShmWindow& w, const PictureLayout& layout,
             const std::vector<uint8_t>& picture, const RecordedFrame& frame, uint32_t turn) {
    // The server reads straight from the shared image, so writing before its report could change a
    // picture still being copied.
    x.awaitCopied();
    const std::array<uint32_t, 16> pixelOfColour = turnedPalette(turn);
    for (const Damage& area : frame.areas)
        convertArea(layout, picture.data(), sourceOf(layout, area), pixelOfColour, w.pixels,
                    w.stridePixels);
    x.putAreas(w, frame.areas);
}

}  // namespace

int showForEver(const FloorScript& script) {
    // With no frames or no length the loop below would never sleep forward, so such a script is
    // refused.
    if (script.frames.empty() || script.lengthUs <= 0) return 2;
    XClient x("", XClient::Watch::Itself);
    ShmWindow w;
    if (!x.ready() || !x.openShmWindow(script.width, script.height, w)) return 2;
    const PictureLayout layout = layoutFor(script.width, script.height);
    const std::vector<uint8_t> picture = stripedPicture();
    uint32_t turn = 0;
    // The base moves by the script's length, not to the current time, so a late frame does not
    // delay later rounds. With a length of 10 s, a frame at 0.25 s is due at 20.25 s in the third
    // round.
    for (int64_t baseUs = monotonicUs();; baseUs += script.lengthUs) {
        for (const RecordedFrame& frame : script.frames) {
            sleepUntilUs(baseUs + frame.atUs);
            present(x, w, layout, picture, frame, ++turn);
        }
    }
}

}  // namespace morvex::bench
