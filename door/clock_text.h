// The door's clock texts for the TIME@ and DATE@ macros. Style letters are compared after
// upper-casing.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

ShortString<20> TimeText(char style);
ShortString<40> DateText(char style);
// Decimal text of `number`, with "0" in front when it has one digit.
ShortString<5> PadTwo(uint16_t number);
