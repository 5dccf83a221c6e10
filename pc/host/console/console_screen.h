// The console's screen memory and cursor, shared by the console operations, the output to
// the host's standard output and the screen dump; its rows as UTF-8 text.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "pc/console.h"

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kDefaultAttr = 0x07;
constexpr uint8_t kTextVideoMode = 3;

// 0x00 and 0x20 both show as blank.
inline bool IsBlankChar(uint8_t ch) {
  return ch == kBlank || ch == 0;
}

// Number of leading cells up to the last non-blank character of the row (0 for a blank row).
uint8_t RowTextLength(const uint8_t* chars);

// True when each of the eight bytes of `cells` is printable ASCII (20h..7Eh), its own UTF-8.
// Testing a row's cells eight at a time buys about a tenth of the converter benchmark's margin.
bool AllPrintableAscii(uint64_t cells);

// The most bytes a row takes as UTF-8 (three a glyph).
constexpr size_t kRowUtf8Capacity = kPcScreenColumns * 3;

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
  const uint8_t* CharsOf(uint8_t screenRow) const {
    return chars[(top + screenRow) % kPcScreenRows];
  }
  const uint8_t* AttrsOf(uint8_t screenRow) const {
    return attrs[(top + screenRow) % kPcScreenRows];
  }

  // Blank in light grey, cursor at 1,1, text mode, direct writes, no rows scrolled.
  void Reset();

  // Index of the lowest row with a non-blank character, -1 when the screen is blank.
  int LastNonBlankRow() const;

  // The row's first `length` cells as UTF-8 into `text`, which has room for three bytes a
  // cell (kRowUtf8Capacity for a whole row); the bytes written. Only reads the screen and
  // copies, so that a signal handler may call it.
  size_t RowUtf8(uint8_t row, uint8_t length, char* text) const;
  // The row without trailing blanks and then LF into `line`, which has room for
  // kRowUtf8Capacity + 1 bytes; the bytes written. Only reads the screen and copies.
  size_t LineUtf8(uint8_t row, char* line) const;
  // The row as UTF-8: all 80 cells, or without trailing blanks.
  void AppendRowUtf8(std::string* out, uint8_t row, bool trimmed) const;
  std::string RowText(uint8_t row, bool trimmed) const;
};
