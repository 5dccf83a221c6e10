// The console's screen memory and cursor, shared by the console operations, the output to
// the host's standard output and the screen dump.
#pragma once

#include <stdint.h>

#include "pc/console.h"

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kDefaultAttr = 0x07;
constexpr uint8_t kTextVideoMode = 3;

// Rows are kept in a ring, so that scrolling moves no cells: screen row r (0 = top) is
// stored at (top + r) % kPcScreenRows.
struct ConsoleScreen {
  uint8_t chars[kPcScreenRows][kPcScreenColumns];
  uint8_t attrs[kPcScreenRows][kPcScreenColumns];
  uint8_t top;
  uint8_t column;  // 0-based
  uint8_t row;     // 0-based
  uint8_t attr;
  uint8_t videoMode;
  bool direct;
  uint16_t scrollCount;

  uint8_t* CharsOf(uint8_t screenRow) { return chars[(top + screenRow) % kPcScreenRows]; }
  uint8_t* AttrsOf(uint8_t screenRow) { return attrs[(top + screenRow) % kPcScreenRows]; }
};

ConsoleScreen& TheScreen();

// 0x00 and 0x20 both show as blank.
inline bool IsBlankChar(uint8_t ch) {
  return ch == kBlank || ch == 0;
}

// Number of leading cells up to the last non-blank character of the row (0 for a blank row).
uint8_t RowTextLength(const uint8_t* chars);

// Index of the lowest row with a non-blank character, -1 when the screen is blank.
int LastNonBlankRow();
