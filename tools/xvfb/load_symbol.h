// SPDX-License-Identifier: GPL-2.0-or-later
// A function of a library opened at run time, found by name: the X clients of the tests and the
// benchmark load the X libraries so, and need them only where they run.
#pragma once
#include <dlfcn.h>

namespace morvex::testing {

// Points function at the library's function of that name; false when it has none.
template <typename F>
bool loadSymbol(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

}  // namespace morvex::testing
