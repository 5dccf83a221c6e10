// The console's screen memory and cursor, shared by the console operations, the output to
// the host's standard output and the screen dump; its rows as UTF-8 text.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <cstring>
#include <string>

#include "pc/console.h"
#include "pc/host/console/cp437_table.h"

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kDefaultAttr = 0x07;
constexpr uint8_t kTextVideoMode = 3;

// 0x00 and 0x20 both show as blank.
inline bool IsBlankChar(uint8_t ch) {
  return ch == kBlank || ch == 0;
}

// Number of leading cells up to the last non-blank character of the row (0 for a blank row).
uint8_t RowTextLength(const uint8_t* chars);

// The top bit of each of the eight bytes of `cells` outside printable ASCII (20h..7Eh, its
// own UTF-8); above the lowest such byte others may be marked too. For a byte below 80h,
// adding 60h sets its top bit exactly when it is 20h or more, and adding 01h exactly when it
// is 7Fh; a byte of 80h or more is marked by its own top bit, and a carry out of it reaches
// only the bytes above it.
inline uint64_t OutsidePrintableAscii(uint64_t cells) {
  constexpr uint64_t kTopBits = 0x8080808080808080ull;
  constexpr uint64_t kToBlank = 0x6060606060606060ull;
  constexpr uint64_t kToDelete = 0x0101010101010101ull;
  return ~((cells + kToBlank) & ~(cells | (cells + kToDelete))) & kTopBits;
}

// True when each of the eight bytes of `cells` is printable ASCII.
// Testing a row's cells eight at a time buys about a tenth of the converter benchmark's margin.
inline bool AllPrintableAscii(uint64_t cells) {
  return OutsidePrintableAscii(cells) == 0;
}

// The most bytes a row takes as UTF-8 (three a glyph).
constexpr size_t kRowUtf8Capacity = kPcScreenColumns * 3;

// The UTF-8 of `ch` at `at`, which has room for three bytes whatever the glyph; the end.
// The glyph's three bytes go out whole and the end moves on by its length: no test.
inline char* AppendGlyph(char* at, uint8_t ch) {
  const Utf8Glyph& form = kCp437Utf8.glyphs[ch];
  std::memcpy(at, form.bytes, sizeof form.bytes);
  return at + form.length;
}

// A row's plain line, made as the row is written from its first column on by shown
// characters alone: the UTF-8 of its first `cells` cells, every cell after them blank.
// Whatever else touches the row makes it unknown, and the line is made from the cells.
struct RowLine {
  // Room for whole words stored past the end.
  char text[kRowUtf8Capacity + sizeof(uint64_t)];
  uint8_t length;
  uint8_t cells;
  bool known;

  void Blank() {
    length = 0;
    cells = 0;
    known = true;
  }
  // Where the UTF-8 of characters shown from `column` on goes, after a blank for each cell
  // skipped. When they would overwrite cells already in the line, it becomes unknown and
  // the place is the start of the text, which they may fill harmlessly.
  char* AppendAt(uint8_t column) {
    if (!known) return text;
    if (column < cells) {
      known = false;
      return text;
    }
    char* const at = text + length;
    if (column != cells) std::memset(at, ' ', column - cells);
    return at + (column - cells);
  }
  // The line now ends at `end`, its cells at `column`; only for a known line.
  void Appended(const char* end, uint8_t column) {
    length = static_cast<uint8_t>(end - text);
    cells = column;
  }
};

// Rows are kept in a ring, so that scrolling moves no cells: screen row r (0 = top) is
// stored at (top + r) % kPcScreenRows.
struct ConsoleScreen {
  uint8_t chars[kPcScreenRows][kPcScreenColumns];
  uint8_t attrs[kPcScreenRows][kPcScreenColumns];
  RowLine lines[kPcScreenRows];
  uint8_t top;
  uint8_t column;  // 0-based
  uint8_t row;     // 0-based
  uint8_t attr;
  uint8_t videoMode;
  bool direct;
  uint16_t scrollCount;

  // Where screen row `screenRow` is stored; both are below kPcScreenRows, so one
  // subtraction wraps it.
  uint8_t Stored(uint8_t screenRow) const {
    const uint8_t at = static_cast<uint8_t>(top + screenRow);
    return at >= kPcScreenRows ? static_cast<uint8_t>(at - kPcScreenRows) : at;
  }
  uint8_t* CharsOf(uint8_t screenRow) { return chars[Stored(screenRow)]; }
  uint8_t* AttrsOf(uint8_t screenRow) { return attrs[Stored(screenRow)]; }
  RowLine* LineOf(uint8_t screenRow) { return &lines[Stored(screenRow)]; }
  const uint8_t* CharsOf(uint8_t screenRow) const { return chars[Stored(screenRow)]; }
  const uint8_t* AttrsOf(uint8_t screenRow) const { return attrs[Stored(screenRow)]; }
  const RowLine* LineOf(uint8_t screenRow) const { return &lines[Stored(screenRow)]; }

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
  // The same line, from the row's plain line where it is known. Only for the console's own
  // thread: a signal handler could find the plain line half made.
  size_t PlainLine(uint8_t row, char* line) const {
    const RowLine& known = *LineOf(row);
    if (!known.known) return LineUtf8(row, line);
    // Blank cells, and only they, go out as a space each: the line ends before the last.
    size_t length = known.length;
    while (length > 0 && known.text[length - 1] == ' ') --length;
    // Sixteen bytes at a time: whole pieces of the text and the line's room hold them. A
    // row's worth of bytes, the commonest, as five pieces without a loop.
    constexpr size_t kPiece = 16;
    static_assert(kRowUtf8Capacity % kPiece == 0 && kPcScreenColumns % kPiece == 0,
                  "the room and a row are whole pieces");
    size_t done = 0;
    if (length <= kPcScreenColumns) {
      std::memcpy(line, known.text, kPcScreenColumns);
      done = kPcScreenColumns;
    }
    for (; done < length; done += kPiece) std::memcpy(line + done, known.text + done, kPiece);
    line[length++] = '\n';
    return length;
  }
  // `count` characters shown from `column` on in row `row` (already in its cells): its
  // plain line grows by them when they follow on from it, else it becomes unknown.
  void NoteShown(uint8_t row, uint8_t column, const uint8_t* shown, size_t count);
  // The row as UTF-8: all 80 cells, or without trailing blanks.
  void AppendRowUtf8(std::string* out, uint8_t row, bool trimmed) const;
  std::string RowText(uint8_t row, bool trimmed) const;
};
