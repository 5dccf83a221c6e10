// Where the converter's arguments stand (ParamStr index): node, up code, down code, and the
// two speeds.
#pragma once

#include <stdint.h>

namespace ArgPosition {
constexpr uint16_t Node = 1;
constexpr uint16_t UpCode = 2;
constexpr uint16_t DownCode = 3;
constexpr uint16_t MaxCps = 4;
constexpr uint16_t ReplacementCps = 5;
}  // namespace ArgPosition
