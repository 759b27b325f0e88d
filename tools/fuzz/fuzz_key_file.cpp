// Any bytes as "defkeys.mvx": five codes come out, 26 for each missing one.
#include <cstdint>
#include <cstdlib>

#include "app/program.h"
#include "fuzz_input.h"
#include "platform/headless/headless_host.h"
#include "platform/program_exit.h"
#include "screens/key_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace morvex;
    const std::string& dir = fuzz::scratchDirectory();
    fuzz::writeFile(dir + "/defkeys.mvx", data, size);
    HeadlessHost host;
    Program program(host, dir);
    try {
        loadKeyBindings(program);
    } catch (const ProgramExit&) {
        std::abort();  // a readable key file never stops the program
    }
    const KeyBindings& k = program.keyBindings;
    const uint8_t got[5] = {k.moveLeft, k.moveRight, k.drop, k.speedDown, k.rotate};
    for (size_t i = 0; i < 5; ++i)
        if (got[i] != (i < size ? data[i] : 26)) std::abort();
    return 0;
}
