// Door-layer messages that go to the local console only: written character by character
// in the current attribute, never through the ANSI interpreter and never to the caller.
#pragma once

#include "runtime/short_string.h"

void ConsoleText(const char* text);
void ConsoleText(const ShortStringBase& text);
// The text, then CR LF.
void ConsoleLine(const char* text);
