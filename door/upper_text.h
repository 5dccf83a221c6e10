// Upper-cased copies of texts and characters, and number texts, for macro and switch handling.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// a..z turned into A..Z; every other character stays.
char UpperChar(char ch);
// The text with UpperChar applied to every character.
String255 UpperText(const ShortStringBase& text);

// Decimal text without leading zeros, blanks or separators; a minus sign when negative.
ShortString<11> NumberText(int32_t value);
