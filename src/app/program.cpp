#include "app/program.h"

#include "platform/host.h"

namespace morvex {

Program::Program(Host& host, std::string directory)
    : screen(host), console(host, std::move(directory)) {
    host.attachScreen(screen);
}

}  // namespace morvex
