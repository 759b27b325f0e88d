// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/program.h"

#include "platform/host.h"

namespace morvex {

// PlayfieldRecords is a virtual base, so this most derived class must construct it itself.
Program::Program(Host& host, std::string directory, SystemCalls* calls)
    : PlayfieldRecords(host, std::move(directory), calls) {
    host.attachScreen(screen);
}

}  // namespace morvex
