// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the program's icons at build time: a PNG in each hicolor size, and the source of the
// picture that the window carries.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "icon_art.h"

namespace {

// Makes both outputs from the command line's two paths: main has writeIconPng make one PNG for
// each entry of kIconSizes, then writeWindowIconSource prints the window's picture as C++ arrays.
// The steps run in order and a reported failure stops the run with status 1, so PNGs written
// before it stay on disk.
bool writeWindowIconSource(const std::string& path) {
    const morvex::IconPicture icon = morvex::iconPicture(morvex::kWindowIconSize);
    std::ofstream out(path);
    // A const at namespace scope is local to its file unless an earlier declaration says extern,
    // so whether other files can link to these names rests on the header included here.
    out << "// Made by the icon generator: the window's icon, colour indices row by row and which\n"
        << "// pixels are a cell's.\n"
        << "#include \"hosts/window/window_icon.h\"\n\nnamespace morvex {\n\n"
        << "const int kWindowIconSide = " << morvex::kWindowIconSize << ";\n"
        << "const uint8_t kWindowIconPixels[] = {";
    // A new line starts at elements 0, 32, 64 and so on. The cast makes a byte-sized index print
    // as a number, not as a character.
    for (size_t i = 0; i < icon.indices.size(); ++i)
        out << (i % 32 == 0 ? "\n    " : " ") << static_cast<int>(icon.indices[i]) << ",";
    out << "\n};\nconst bool kWindowIconOpaque[] = {";
    for (size_t i = 0; i < icon.opaque.size(); ++i)
        out << (i % 32 == 0 ? "\n    " : " ") << (icon.opaque[i] ? 1 : 0) << ",";
    out << "\n};\n\n}  // namespace morvex\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: morvex_icongen ICON_DIR WINDOW_ICON_SOURCE\n");
        return 2;
    }
    const std::string iconDir = argv[1];
    for (const int size : morvex::kIconSizes) {
        const std::string side = std::to_string(size);
        const std::string dir = iconDir + "/" + side + "x" + side + "/apps";
        // Directories that already exist are no error, so the generator can run again over the
        // same tree.
        std::filesystem::create_directories(dir);
        if (!morvex::writeIconPng(dir + "/morvex.png", size)) {
            std::fprintf(stderr, "morvex_icongen: cannot write %s/morvex.png\n", dir.c_str());
            return 1;
        }
    }
    if (!writeWindowIconSource(argv[2])) {
        std::fprintf(stderr, "morvex_icongen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
