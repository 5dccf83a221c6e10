// The banner's clock figures: the decimal text of a number, with "0" in front when it has
// one digit (7 gives 07, 1996 gives 1996). The door's PadTwo follows the same rule.
#pragma once

#include <stdint.h>

#include "door/clock_text.h"

inline ShortString<5> TwoDigitText(uint16_t value) {
  return PadTwo(value);
}
