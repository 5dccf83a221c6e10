// Copies of texts for macro handling.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// The text with a..z turned into A..Z; every other character stays.
String255 UpperText(const ShortStringBase& text);

// Decimal text without leading zeros, blanks or separators; a minus sign when negative.
ShortString<11> NumberText(int32_t value);
