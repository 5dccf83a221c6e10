// The console's output to the host: buffered, written to standard output in large pieces.
#include "pc/host/console/console_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/host/console/console_screen.h"
#include "pc/host/console/console_terminal.h"
#include "pc/host/console/cp437_table.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/terminating_signals.h"

namespace {

constexpr size_t kFlushSize = 64 * 1024;
// A terminal is brought up to date at a line feed, and any output goes out while the
// program waits, when this much time has passed since the last time.
constexpr uint64_t kTerminalFrameNanos = 20 * 1000 * 1000;

ConsoleSink sink = ConsoleSink::None;
// Lines that go to a terminal (one too small for the live screen) are written at once, so
// that an interrupted run has only the screen's rows left to write.
bool linesToTerminal = false;
std::string buffer;
uint64_t lastFlushNanos = 0;
sigset_t signalsBeforeScroll;

void WriteBuffer() {
  const char* data = buffer.data();
  size_t left = buffer.size();
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;  // nowhere to write to: the output is lost, the run goes on
    data += written;
    left -= static_cast<size_t>(written);
  }
  buffer.clear();
}

void AppendLine(uint8_t row) {
  AppendRowUtf8(&buffer, row, true);
  buffer.push_back('\n');
}

void AppendRowsToLastNonBlank() {
  const int last = LastNonBlankRow();
  for (int row = 0; row <= last; ++row) AppendLine(static_cast<uint8_t>(row));
}

// Printable ASCII is its own glyph and its own UTF-8.
constexpr uint8_t kFirstAscii = 0x20;
constexpr uint8_t kLastAscii = 0x7E;

constexpr bool AsciiIsItsOwnGlyph() {
  for (int ch = kFirstAscii; ch <= kLastAscii; ++ch)
    if (kCp437Utf8.glyphs[ch].length != 1 || kCp437Utf8.glyphs[ch].bytes[0] != ch) return false;
  return true;
}
static_assert(AsciiIsItsOwnGlyph(), "printable ASCII goes out as it is");
static_assert(kRowUtf8Capacity == kPcScreenColumns * sizeof(Utf8Glyph::bytes),
              "room for a whole row of the longest glyphs");

}  // namespace

bool AllPrintableAscii(uint64_t cells) {
  constexpr uint64_t kTopBits = 0x8080808080808080ull;
  constexpr uint64_t kToBlank = 0x6060606060606060ull;
  constexpr uint64_t kToDelete = 0x0101010101010101ull;
  // For a byte below 80h, adding 60h sets its top bit exactly when it is 20h or more, and
  // adding 01h exactly when it is 7Fh. A byte of 80h or more fails on its own top bit; a
  // carry out of it reaches only the next byte, and the eight pass only if every one does.
  return ((cells + kToBlank) & ~(cells | (cells + kToDelete)) & kTopBits) == kTopBits;
}

size_t RowUtf8(uint8_t row, uint8_t length, char* text) {
  const uint8_t* cell = TheScreen().CharsOf(row);
  const uint8_t* const end = cell + length;
  char* at = text;
  // Each glyph's three bytes go out whole and the end moves on by its length: no test per
  // cell. Eight cells at once when they are all printable ASCII.
  auto glyph = [&at](uint8_t ch) {
    const Utf8Glyph& form = kCp437Utf8.glyphs[ch];
    std::memcpy(at, form.bytes, sizeof form.bytes);
    at += form.length;
  };
  constexpr ptrdiff_t kGroup = sizeof(uint64_t);
  for (; end - cell >= kGroup; cell += kGroup) {
    uint64_t cells;
    std::memcpy(&cells, cell, sizeof cells);
    if (AllPrintableAscii(cells)) {
      std::memcpy(at, &cells, sizeof cells);
      at += sizeof cells;
      continue;
    }
    for (ptrdiff_t n = 0; n < kGroup; ++n) glyph(cell[n]);
  }
  for (; cell < end; ++cell) glyph(*cell);
  return static_cast<size_t>(at - text);
}

void AppendRowUtf8(std::string* out, uint8_t row, bool trimmed) {
  const uint8_t length = trimmed ? RowTextLength(TheScreen().CharsOf(row)) : kPcScreenColumns;
  char text[kRowUtf8Capacity];
  out->append(text, RowUtf8(row, length, text));
}

std::string ConsoleRowUtf8(uint8_t row, bool trimmed) {
  std::string text;
  AppendRowUtf8(&text, row, trimmed);
  return text;
}

void ConsoleOutputAttachStdout() {
  buffer.clear();
  buffer.reserve(kFlushSize + 4096);
  // The size counts once, at start: a terminal resized during the run keeps its view.
  sink = TerminalHoldsScreen() ? ConsoleSink::Terminal : ConsoleSink::Lines;
  linesToTerminal = sink == ConsoleSink::Lines && isatty(STDOUT_FILENO);
  if (sink == ConsoleSink::Terminal) TerminalStart(&buffer);
  if (linesToTerminal) TerminalLinesStart();
  consoleOutputTracksRows = sink == ConsoleSink::Terminal;
  lastFlushNanos = HostMonotonicNanos();
}

void ConsoleOutputBeforeScroll() {
  if (sink == ConsoleSink::Lines) {
    AppendLine(0);
    // To a terminal the row goes out at once; a signal that would write the screen's rows
    // waits until the row has left the screen, so that it is not written twice.
    if (linesToTerminal) HostHoldTerminatingSignals(&signalsBeforeScroll);
    if (linesToTerminal || buffer.size() >= kFlushSize) WriteBuffer();
  } else if (sink == ConsoleSink::Terminal) {
    TerminalSync();
  }
}

void ConsoleOutputAfterScroll() {
  if (linesToTerminal) HostLetTerminatingSignalsThrough(signalsBeforeScroll);
  if (sink != ConsoleSink::Terminal) return;
  TerminalScroll();
  if (buffer.size() >= kFlushSize) WriteBuffer();
}

void ConsoleOutputBeforeWipe() {
  if (sink != ConsoleSink::Lines) return;
  AppendRowsToLastNonBlank();
  if (linesToTerminal) WriteBuffer();
}

bool consoleOutputTracksRows = false;

void ConsoleOutputRowChangedInView(uint8_t row) {
  TerminalRowChanged(row);
}

void ConsoleOutputAllChanged() {
  if (sink == ConsoleSink::Terminal) TerminalAllChanged();
}

void ConsoleOutputLineFeed() {
  if (sink != ConsoleSink::Terminal) return;
  const uint64_t now = HostMonotonicNanos();
  if (now - lastFlushNanos < kTerminalFrameNanos && buffer.size() < kFlushSize) return;
  ConsoleOutputFlush();
}

void ConsoleOutputIdle() {
  if (sink == ConsoleSink::None) return;
  if (HostMonotonicNanos() - lastFlushNanos >= kTerminalFrameNanos) ConsoleOutputFlush();
}

void ConsoleOutputFlush() {
  if (sink == ConsoleSink::Terminal) TerminalSync();
  if (!buffer.empty()) WriteBuffer();
  lastFlushNanos = HostMonotonicNanos();
}

void ConsoleOutputFinish() {
  if (linesToTerminal) TerminalLinesFinish();
  if (sink == ConsoleSink::Lines) AppendRowsToLastNonBlank();
  if (sink == ConsoleSink::Terminal) TerminalFinish();
  if (!buffer.empty()) WriteBuffer();
  sink = ConsoleSink::None;
  linesToTerminal = false;
  consoleOutputTracksRows = false;
}

void ConsoleOutputDiscard() {
  buffer.clear();
}
