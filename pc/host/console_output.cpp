// The console's output to the host: buffered, written to standard output in large pieces.
#include "console_output.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console_screen.h"
#include "console_terminal.h"
#include "cp437_table.h"

namespace {

constexpr size_t kFlushSize = 64 * 1024;
// A terminal is brought up to date at a line feed, and any output goes out while the
// program waits, when this much time has passed since the last time.
constexpr uint64_t kTerminalFrameNanos = 20 * 1000 * 1000;

// None until output is attached and again after the finish; the hooks below choose their work by
// it, and with None they add nothing to the buffer.
ConsoleSink sink = ConsoleSink::None;
std::string buffer;
uint64_t lastFlushNanos = 0;

uint64_t MonotonicNanos() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<uint64_t>(now.tv_nsec);
}

// A short write advances through the data and tries again, and an interrupted one is repeated. The
// buffer ends empty even when writing fails, so a dead output cannot make it grow.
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

}  // namespace

void AppendRowUtf8(std::string* out, uint8_t row, bool trimmed) {
  const uint8_t* chars = TheScreen().CharsOf(row);
  const uint8_t length = trimmed ? RowTextLength(chars) : kPcScreenColumns;
  char text[kPcScreenColumns * sizeof(Utf8Glyph::bytes)];
  char* at = text;
  for (uint8_t column = 0; column < length; ++column) {
    const Utf8Glyph& glyph = kCp437Utf8.glyphs[chars[column]];
    // Copies the glyph's whole fixed-size array but advances by its real length, so the next glyph
    // overwrites the surplus. `text` has a full-size slot per column, which keeps even the last
    // copy inside it.
    std::memcpy(at, glyph.bytes, sizeof glyph.bytes);
    at += glyph.length;
  }
  out->append(text, static_cast<size_t>(at - text));
}

std::string ConsoleRowUtf8(uint8_t row, bool trimmed) {
  std::string text;
  AppendRowUtf8(&text, row, trimmed);
  return text;
}

void ConsoleOutputAttachStdout() {
  buffer.clear();
  // The extra room is there because the size is compared with kFlushSize only after text has been
  // appended.
  buffer.reserve(kFlushSize + 4096);
  sink = isatty(STDOUT_FILENO) ? ConsoleSink::Terminal : ConsoleSink::Lines;
  if (sink == ConsoleSink::Terminal) TerminalStart(&buffer);
  consoleOutputTracksRows = sink == ConsoleSink::Terminal;
  lastFlushNanos = MonotonicNanos();
}

ConsoleSink ConsoleOutputSink() {
  return sink;
}

// Must run while the top row is still on the screen: plain lines write it out now, and a terminal
// is synchronised so that the row it scrolls away is current.
void ConsoleOutputBeforeScroll() {
  if (sink == ConsoleSink::Lines) {
    AppendLine(0);
    if (buffer.size() >= kFlushSize) WriteBuffer();
  } else if (sink == ConsoleSink::Terminal) {
    TerminalSync();
  }
}

void ConsoleOutputAfterScroll() {
  if (sink != ConsoleSink::Terminal) return;
  TerminalScroll();
  if (buffer.size() >= kFlushSize) WriteBuffer();
}

void ConsoleOutputBeforeWipe() {
  if (sink == ConsoleSink::Lines) AppendRowsToLastNonBlank();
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
  const uint64_t now = MonotonicNanos();
  // Waits only while both limits hold: 5 ms after a flush, 1,000 buffered bytes stay, but 70,000
  // go out at once.
  if (now - lastFlushNanos < kTerminalFrameNanos && buffer.size() < kFlushSize) return;
  ConsoleOutputFlush();
}

void ConsoleOutputIdle() {
  if (sink == ConsoleSink::None) return;
  if (MonotonicNanos() - lastFlushNanos >= kTerminalFrameNanos) ConsoleOutputFlush();
}

void ConsoleOutputFlush() {
  // The sync may append to the buffer, so it comes before the test for emptiness.
  if (sink == ConsoleSink::Terminal) TerminalSync();
  if (!buffer.empty()) WriteBuffer();
  lastFlushNanos = MonotonicNanos();
}

// The sink is reset last because the steps before depend on it; a second call then finds None and
// an empty buffer, and writes nothing.
void ConsoleOutputFinish() {
  if (sink == ConsoleSink::Lines) AppendRowsToLastNonBlank();
  if (sink == ConsoleSink::Terminal) TerminalFinish();
  if (!buffer.empty()) WriteBuffer();
  sink = ConsoleSink::None;
  consoleOutputTracksRows = false;
}

void ConsoleOutputDiscard() {
  buffer.clear();
}
