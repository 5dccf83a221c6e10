// Clock figures with at least two digits, as the banner shows them.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// The decimal text of `value`, with a "0" in front when it has one digit only.
ShortString<5> TwoDigitText(uint16_t value);
