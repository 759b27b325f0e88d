// Interim key-bindings screen: writes the file with the bindings as they are.
#include "screens/key_bindings.h"

namespace morvex {

void redefineKeys(Program& program) { saveKeyBindings(program); }

}  // namespace morvex
