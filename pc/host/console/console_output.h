// Where the console's screen goes outside the simulated PC: nowhere (a test process), to
// a terminal shown live in colour, or as plain UTF-8 lines to a file, a pipe or a terminal
// too small for the screen.
#pragma once

#include <stdint.h>

#include <string>

#include "pc/console.h"

enum class ConsoleSink { None, Lines, Terminal };

// Chooses Terminal when standard output is a terminal that holds the 80x25 screen, else
// Lines.
void ConsoleOutputAttachStdout();

// The screen is about to scroll: its top row leaves the screen.
void ConsoleOutputBeforeScroll();
void ConsoleOutputAfterScroll();
// The whole screen is about to be wiped.
void ConsoleOutputBeforeWipe();
// Row `row` (0-based) changed; only the terminal view wants to know.
extern bool consoleOutputTracksRows;
void ConsoleOutputRowChangedInView(uint8_t row);
inline void ConsoleOutputRowChanged(uint8_t row) {
  if (consoleOutputTracksRows) ConsoleOutputRowChangedInView(row);
}
// The screen changed everywhere (a reset).
void ConsoleOutputAllChanged();
void ConsoleOutputLineFeed();

// The program is waiting: output older than a frame goes out, so that it shows.
void ConsoleOutputIdle();

// Writes buffered output to standard output (in a terminal after bringing it up to date).
void ConsoleOutputFlush();
// End of the run: the remaining screen lines, or the terminal left showing the last screen.
void ConsoleOutputFinish();
// Drops everything buffered (test hook).
void ConsoleOutputDiscard();

// True when each of the eight bytes of `cells` is printable ASCII (20h..7Eh), its own UTF-8.
// Testing a row's cells eight at a time buys about a tenth of the converter benchmark's margin.
bool AllPrintableAscii(uint64_t cells);

// The row as UTF-8: all 80 cells, or without trailing blanks.
std::string ConsoleRowUtf8(uint8_t row, bool trimmed);
void AppendRowUtf8(std::string* out, uint8_t row, bool trimmed);
// The most bytes a row takes as UTF-8 (three a glyph).
constexpr size_t kRowUtf8Capacity = kPcScreenColumns * 3;
// The row's first `length` cells as UTF-8 into `text`, which has room for three bytes a
// cell (kRowUtf8Capacity for a whole row); the bytes written. Only reads the screen and
// copies, so that a signal handler may call it.
size_t RowUtf8(uint8_t row, uint8_t length, char* text);
