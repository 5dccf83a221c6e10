// Upper-cased copies of texts and characters, for macro and switch handling.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// a..z turned into A..Z; every other character stays.
char UpperChar(char ch);
// The text with UpperChar applied to every character.
String255 UpperText(const ShortStringBase& text);
