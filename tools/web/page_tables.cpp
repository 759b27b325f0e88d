// SPDX-License-Identifier: GPL-2.0-or-later
// Build step: writes the game's tables that the page and its tests need in JavaScript, from the
// game's own headers: the palette, for each key that the page names as the browser does the name
// a recording gives its keystroke, and the recordings' version.
//   node page_tables.js OUTPUT.js
#include <cstdio>
#include <string>

#include "hosts/shared/sim_script.h"
#include "hosts/web/dom_keys.h"
#include "platform/palette.h"

namespace {

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: page_tables OUTPUT.js\n");
        return 2;
    }
    std::string js =
        "// Generated at build time from the game's palette and keys.\nvar MorvexTables = {\n";
    js += "    // 0xRRGGBB of each colour index.\n    paletteRgb: [";
    for (size_t i = 0; i < morvex::kPaletteRgb.size(); ++i) {
        char rgb[16];
        std::snprintf(rgb, sizeof rgb, "%s0x%06X", i ? ", " : "", morvex::kPaletteRgb[i]);
        js += rgb;
    }
    js += "],\n    // The browser's key value for each key name of a recording that has one.\n";
    js += "    pageKeyOfName: {\n";
    for (const auto& [domKey, named] : morvex::domNamedKeys()) {
        morvex::PcKeyboard keyboard;
        morvex::KeyQueue keys;
        morvex::deliverKeyDown(keyboard, {domKey, domKey}, keys);
        if (keys.size() != 1) continue;
        js += "        " + quoted(morvex::keyName(keys.pop())) + ": " + quoted(domKey) + ",\n";
    }
    js += "        " + quoted(morvex::keyName(morvex::Keystroke::plain(' '))) + ": \"Space\",\n";
    js += "    },\n    // The version of the recordings the game writes.\n";
    js += "    recordingVersion: " + std::to_string(morvex::kRecordingVersion) + ",\n";
    js += "};\nif (typeof module !== 'undefined') module.exports = MorvexTables;\n";
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(js.data(), 1, js.size(), out) != js.size() || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
