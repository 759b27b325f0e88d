// The game: the whole program on the SDL host, in the current directory.
#include "app/main_loop.h"
#include "app/program.h"
#include "platform/sdl/sdl_host.h"

int main() {
    morvex::SdlHost host;
    morvex::Program program(host, ".");
    return morvex::runProgram(program);
}
