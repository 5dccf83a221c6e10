// SGR texts for PC colour numbers (without the final "m").
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// ANSI colour digit of each PC colour number 0..7.
constexpr char AnsiDigits[] = "04261537";

// ESC "[" then "5;" or "0;", "1;" for bright colours, "3" and the ANSI digit.
ShortString<10> ForegroundSgr(uint8_t colour);
// With `semicolonForm`: ";4" and the digit; otherwise ESC "[4" and the digit.
ShortString<5> BackgroundSgr(uint8_t colour, bool semicolonForm);
