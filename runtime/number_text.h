// Decimal texts of numbers, with no leading blanks or zeros.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// Appends the decimal text of `value` (a minus sign in front when negative).
void AppendDecimal(ShortStringBase& text, int32_t value);
void AppendDecimalUnsigned(ShortStringBase& text, uint32_t value);

// Number of characters of the decimal text of `value`.
uint8_t DecimalLength(int32_t value);

// Decimal text without leading zeros, blanks or separators; a minus sign when negative.
ShortString<11> NumberText(int32_t value);
