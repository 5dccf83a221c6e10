// The door's colours as texts: SGR texts of PC colour numbers, the board's colour texts in
// the node configuration, and the colour codes in printed texts, replaced in place: pipe
// codes (|07), @X codes (@X1F) and the rebuild that both share.
#pragma once

#include <stdint.h>

#include "door/host_files.h"
#include "runtime/short_string.h"

// SGR texts for PC colour numbers (without the final "m").
namespace Sgr {
constexpr char Escape = 27;
// The bits of a PC colour number above its eight colours.
constexpr uint8_t Bright = 8;
constexpr uint8_t Blink = 128;
}  // namespace Sgr

// ANSI colour digit of each PC colour number 0..7.
constexpr char AnsiDigits[] = "04261537";

// ESC "[" then "5;" or "0;", "1;" for bright colours, "3" and the ANSI digit.
ShortString<10> ForegroundSgr(uint8_t colour);
// With `semicolonForm`: ";4" and the digit; otherwise ESC "[4" and the digit.
ShortString<5> BackgroundSgr(uint8_t colour, bool semicolonForm);

// The board's colour texts (BbsColour1..6) in the node configuration record: a length byte
// and up to ten characters each.
using BbsColourText = ShortString<10>;

// The text of `field` in the door's configuration record; a length byte above the field's
// capacity is taken as the capacity, so a damaged record never reads into the next field.
BbsColourText ReadBbsColour(const TextField& field);
// Stores `text` (cut to the field's capacity) with the rest of the field zeroed.
void WriteBbsColour(const TextField& field, const ShortStringBase& text);
// The six colour texts of the node configuration when no configuration file was read.
void FillDefaultColours();

// The colour codes.
void ReplacePipeCodes(ShortStringBase& text);
void ReplaceAtCodes(ShortStringBase& text);

// The rebuild that pipe and @X colour codes share: a text copied with every code that
// begins with its marker character replaced.
// Looks at the marker at `at` in `text`. For a code it appends the code's replacement to
// `out` and returns the code's length; otherwise it returns 0.
using MarkedCodeReader = uint8_t (*)(const ShortStringBase& text, uint8_t at, ShortStringBase& out);

// Replaces every code that `readCode` finds at a `marker` in `text`; a marker that starts no
// code stays as it is. The rebuilt text is cut at 255 characters, then to the capacity of
// `text`.
void ReplaceMarkedCodes(ShortStringBase& text, char marker, MarkedCodeReader readCode);

// The @X colour codes: each key (background or blink digit, foreground digit) and the SGR
// text it stands for, built by rule at compile time.
struct AtCodeEntry {
  char key[2];
  // 0 for a fixed text; 1..4 when the entry is the board's colour text BbsColour1..4.
  uint8_t bbsColour;
  uint8_t length;
  char text[12];
};

constexpr uint8_t kAtCodeCount = 149;

struct AtCodeTableData {
  AtCodeEntry entries[kAtCodeCount];
};

namespace at_code_rules {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr void Put(AtCodeEntry& entry, const char* text) {
  while (*text != '\0') entry.text[entry.length++] = *text++;
}
constexpr void Put(AtCodeEntry& entry, char ch) {
  entry.text[entry.length++] = ch;
}

// ESC "[" B(l) ";3" F(l): the bold digit and the foreground colour digit.
constexpr void PutForeground(AtCodeEntry& entry, uint8_t l) {
  Put(entry, Sgr::Escape);
  Put(entry, '[');
  Put(entry, l >= Sgr::Bright ? '1' : '0');
  Put(entry, ";3");
  Put(entry, AnsiDigits[l % 8]);
}

constexpr AtCodeEntry MakeEntry(uint8_t h, uint8_t l) {
  AtCodeEntry entry{};
  entry.key[0] = kHexDigits[h];
  entry.key[1] = kHexDigits[l];
  if (h == 0) {
    Put(entry, "\x1b[0m");
    PutForeground(entry, l);
    Put(entry, 'm');
  } else if (h <= 7 && l == 15) {
    Put(entry, "\x1b[0;1;4");
    Put(entry, AnsiDigits[h]);
    Put(entry, 'm');
  } else if (h <= 7) {
    PutForeground(entry, l);
    Put(entry, ";4");
    Put(entry, AnsiDigits[h]);
    Put(entry, 'm');
  } else if (h == 8) {
    // 89..8F repeat 81..87: blinking colours without bold.
    PutForeground(entry, l > Sgr::Bright ? static_cast<uint8_t>(l - Sgr::Bright) : l);
    Put(entry, 'm');
    Put(entry, "\x1b[5m");
  } else if (l == 0) {
    Put(entry, "\x1b[00m");
  } else {
    entry.bbsColour = l;
  }
  return entry;
}

constexpr AtCodeTableData MakeTable() {
  AtCodeTableData table{};
  uint8_t n = 0;
  for (uint8_t h = 0; h <= 8; ++h)
    for (uint8_t l = 0; l < 16; ++l) table.entries[n++] = MakeEntry(h, l);
  for (uint8_t l = 0; l <= 4; ++l) table.entries[n++] = MakeEntry(9, l);
  return table;
}

}  // namespace at_code_rules

inline constexpr AtCodeTableData AtCodeTable = at_code_rules::MakeTable();

// The entry for `key` (case as written), or nullptr.
const AtCodeEntry* FindAtCode(char first, char second);
