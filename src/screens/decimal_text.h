// Numbers as the screens write them: decimal, a minus first when negative, no padding.
#pragma once
#include <cstdint>
#include <string>

namespace morvex {

std::string decimalText(int32_t n);

}  // namespace morvex
