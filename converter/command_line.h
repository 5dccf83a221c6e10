// The converter's positional arguments: node, up code, down code, and the two speeds.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

namespace ArgPosition {
constexpr uint16_t Node = 1;
constexpr uint16_t UpCode = 2;
constexpr uint16_t DownCode = 3;
constexpr uint16_t MaxCps = 4;
constexpr uint16_t ReplacementCps = 5;
}  // namespace ArgPosition

// The argument at `index` (1 = the first after the program's name); "" when not given.
String255 ArgumentText(uint16_t index);
uint16_t ArgumentCount();
