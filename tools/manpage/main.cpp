// SPDX-License-Identifier: GPL-2.0-or-later
// morvex-manpage TEMPLATE OUTPUT VERSION: writes the game's manual page from its template, with
// the synopsis, the options and the settings taken from the table the program itself reads, so
// that the page and the program cannot disagree. Run at build time.
#include <cstdio>
#include <string>

#include "hosts/shared/whole_file.h"
#include "manpage/man_page.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: morvex-manpage TEMPLATE OUTPUT VERSION\n", stderr);
        return 2;
    }
    std::string page;
    if (!morvex::readWholeFile(argv[1], page)) {
        std::fprintf(stderr, "morvex-manpage: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string filled = morvex::manpage::fillTemplate(page, argv[3]);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out || std::fwrite(filled.data(), 1, filled.size(), out) != filled.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "morvex-manpage: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
