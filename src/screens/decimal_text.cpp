/*
 * Relies on std::to_string, so even -2147483648 converts without overflow.
 */
#include "screens/decimal_text.h"

namespace morvex {

std::string decimalText(int32_t n) {
    return std::to_string(n);
}

}  // namespace morvex
