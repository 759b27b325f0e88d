// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as "defkeys.mvx": five codes come out, 26 for each missing one, and saved again
// they make a file of exactly those five bytes, with no other file left beside it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_program.h"
#include "platform/program_exit.h"
#include "screens/key_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    morvex::fuzz::fuzzProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace morvex;
    fuzz::FuzzProgram& fuzz = fuzz::fuzzProgram();
    fuzz.reset();
    Program& program = fuzz.program;
    fuzz.files.put(kKeyFileName, data, size);
    try {
        loadKeyBindings(program);
        const KeyBindings& k = program.keyBindings;
        const std::vector<uint8_t> got = {k.moveLeft, k.moveRight, k.drop, k.speedDown, k.rotate};
        for (size_t i = 0; i < 5; ++i)
            if (got[i] != (i < size ? data[i] : 26)) std::abort();
        saveKeyBindings(program);
        const std::vector<uint8_t>* saved = fuzz.files.find(kKeyFileName);
        if (!saved || *saved != got) std::abort();
    } catch (const ProgramExit&) {
        std::abort();  // a readable key file never stops the program
    }
    if (fuzz.files.names() != std::vector<std::string>{kKeyFileName}) std::abort();
    if (fuzz.files.openCount() != 0 || !fuzz.host.output().empty()) std::abort();
    return 0;
}
