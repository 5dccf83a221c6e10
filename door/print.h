// The door's output: the print operations, each of which checks the carrier, expands pipe
// codes, macros and @X codes, sends the result to the caller on line and writes it to the
// local screen; and the messages that go to the local console only.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

void PrintLine(const ShortStringBase& text);
void Print(const ShortStringBase& text);
void PrintNewLine();
// The pieces of `text`, piece i ending before ends[i] (the last at the text's end), each
// printed as Print prints it (its own carrier check, passes and copy to the caller), the
// last as PrintLine when `lineEnd`; the local screen shows what the same prints one by one
// would show.
void PrintPieces(const ShortStringBase& text, const uint8_t* ends, uint8_t count, bool lineEnd);

// Sends one character to the caller, waiting (and giving the time slice away) until the
// port can take it.
void SendToCaller(uint8_t ch);
void ReleaseTimeSlice();

// Colour sequence for a foreground and background, sent only when ANSI is enabled.
void SetColour(uint8_t foreground, uint8_t background);
// The remote clear sequence to a caller on line, then the local screen cleared.
void ClearScreen();

// Door-layer messages that go to the local console only: written character by character
// in the current attribute, never through the ANSI interpreter and never to the caller.
void ConsoleText(const char* text);
void ConsoleText(const ShortStringBase& text);
// The text, then CR LF.
void ConsoleLine(const char* text);
