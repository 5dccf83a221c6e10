// The text report of the DOS test programs: lines built from words, hex bytes and
// numbers, shown on the console as they are built and written to the file named by the
// first argument at the end. Only the pc/ primitives are used.
#pragma once

#include <stdint.h>

#include "pc/console.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"

namespace FixtureReport {

constexpr uint16_t kCapacity = 2048;
// Exit level when the report cannot be written.
constexpr uint8_t kNotWritten = 1;

struct Report {
  char text[kCapacity];
  uint16_t length;
};

inline Report& TheReport() {
  static Report report;
  return report;
}

inline void Put(char ch) {
  Report& report = TheReport();
  if (report.length < kCapacity) report.text[report.length++] = ch;
  PcConsoleWrite(static_cast<uint8_t>(ch));
}

inline void Text(const char* text) {
  while (*text != 0) Put(*text++);
}

// A space, then the byte as two upper-case hex digits.
inline void Hex(uint8_t value) {
  Put(' ');
  Put("0123456789ABCDEF"[value >> 4]);
  Put("0123456789ABCDEF"[value & 0xF]);
}

// A space, then the number in decimal.
inline void Number(uint16_t value) {
  char digits[5];
  uint8_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  Put(' ');
  while (n > 0) Put(digits[--n]);
}

inline void EndLine() {
  Put('\r');
  Put('\n');
}

// Writes the report to the file that argument 1 names, or to `fallback`.
inline void Write(const char* fallback) {
  char name[80];
  uint8_t length = PcArgText(1, name, sizeof name - 1);
  if (length == 0) {
    while (fallback[length] != 0) {
      name[length] = fallback[length];
      ++length;
    }
  }
  name[length] = 0;
  PcHandle handle;
  uint16_t done = 0;
  const Report& report = TheReport();
  if (PcFileCreate(name, &handle) != 0) PcExit(kNotWritten);
  PcFileWrite(handle, report.text, report.length, &done);
  if (PcFileClose(handle) != 0 || done != report.length) PcExit(kNotWritten);
}

}  // namespace FixtureReport
