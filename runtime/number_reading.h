// Reading a number from text: leading blanks skipped, then an optional sign and at least
// one digit making up all of the rest ("$" before the digits: hexadecimal). Anything else,
// or a value outside the signed 32-bit range, gives 0.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

int32_t ReadNumber(const ShortStringBase& text);
// The same, telling apart a text that is no number (false, `*value` 0) from one that
// reads as 0.
bool TryReadNumber(const char* chars, uint8_t length, int32_t* value);
// The same for `length` characters at `chars`, read where they lie.
int32_t ReadNumber(const char* chars, uint8_t length);
