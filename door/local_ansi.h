// The local screen's ANSI interpreter: cursor and colour sequences in the door's output
// become console operations. One instance for the program, shared by all output, so a
// sequence split across two texts is completed by the second.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/short_string.h"

namespace AnsiParser {
constexpr uint8_t PlainText = 0;
constexpr uint8_t AfterEscape = 1;
constexpr uint8_t AfterBracket = 2;
constexpr uint8_t AfterSemicolon = 3;
constexpr uint8_t InNumber = 4;
}  // namespace AnsiParser

constexpr uint8_t kAnsiMaxParams = 5;

struct LocalAnsiRecord {
  uint8_t ParserState = AnsiParser::PlainText;
  // The sequence read so far, its ESC excluded; characters past the tenth are not kept.
  ShortString<10> PendingChars;
  // Digits of each parameter; digits past the fifth are dropped.
  ShortString<5> ParamTexts[kAnsiMaxParams];
  // The parameter being read, 1..5.
  uint8_t ParamCount = 1;
  uint16_t ParamValues[kAnsiMaxParams] = {};
  bool ParamMissing[kAnsiMaxParams] = {};
  // Rendition flags, kept from one sequence to the next.
  bool BoldOn = false;
  bool BlinkOn = false;
  bool ReverseOn = false;
  uint8_t SavedColumn = 1;
  uint8_t SavedRow = 1;
  // Edges used by the clear commands.
  uint16_t ScreenColumns = 80;
  uint16_t ScreenRows = 25;
};

extern LocalAnsiRecord LocalAnsiState;

// Puts the interpreter into its start state: plain text, no flags, saved cursor at 1,1.
void LocalAnsiReset();

// One character through the interpreter.
void LocalAnsi(uint8_t ch);

// `count` characters through the interpreter, as LocalAnsi one by one; plain text between
// sequences goes to the console without the parser's step per character.
void LocalAnsiText(const char* chars, size_t count);

// The local screen's output: the text through the interpreter.
void WriteLocal(const ShortStringBase& text);

// Blanks the screen from the first position to the second in reading order in the current
// attribute; the cursor goes back where it was.
void ClearRegion(uint8_t fromColumn, uint8_t fromRow, uint8_t toColumn, uint8_t toRow);
