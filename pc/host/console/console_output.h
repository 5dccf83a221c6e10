// Where the console's screen goes outside the simulated PC: nowhere (a test process), to
// a terminal shown live in colour, or as plain UTF-8 lines to a file, a pipe or a terminal
// too small for the screen.
#pragma once

#include <signal.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "pc/host/console/console_screen.h"
#include "pc/host/console/console_terminal.h"
#include "pc/host/machine/scheduler.h"

enum class ConsoleSink { None, Lines, Terminal };

// The console's output to the host: buffered, written to standard output in large pieces.
// While the program waits (an idle hook of the scheduler), output older than a frame goes
// out, so that it shows.
class ConsoleOutput final : public HostIdleHook {
 public:
  explicit ConsoleOutput(const ConsoleScreen& screen) : screen_(screen), terminal_(screen) {}
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  // Chooses Terminal when standard output is a terminal that holds the 80x25 screen, else
  // Lines; a signal that ends the run reaches the terminal through `entries`.
  void AttachStdout(const ConsoleSignalEntries& entries);

  // The screen is about to scroll: its top row leaves the screen. Plain lines to a file or
  // a pipe, the commonest, without a call.
  void BeforeScroll() {
    if (!linesToFile_) return BeforeScrollElsewhere();
    AppendLine(0);
    if (linesLength_ >= kFlushSize) WriteBuffer();
  }
  void AfterScroll() {
    if (!linesToFile_) AfterScrollElsewhere();
  }
  // The whole screen is about to be wiped.
  void BeforeWipe();
  // Row `row` (0-based) changed; only the terminal view wants to know.
  void RowChanged(uint8_t row) {
    if (tracksRows_) terminal_.RowChanged(row);
  }
  // The screen changed everywhere (a reset).
  void AllChanged();
  void LineFeed() {
    if (sink_ == ConsoleSink::Terminal) LineFeedInTerminal();
  }

  void Idle() override;

  // Writes buffered output to standard output (in a terminal after bringing it up to date).
  void Flush();
  // End of the run: the remaining screen lines, or the terminal left showing the last screen.
  void Finish();
  // Drops everything buffered.
  void Discard() {
    buffer_.clear();
    linesLength_ = 0;
  }

  ConsoleTerminal& Terminal() { return terminal_; }

 private:
  static constexpr size_t kFlushSize = 64 * 1024;
  // The most that one row takes as a line.
  static constexpr size_t kLineRoom = kRowUtf8Capacity + 1;

  void BeforeScrollElsewhere();
  void AfterScrollElsewhere();
  void LineFeedInTerminal();
  void WriteBuffer();
  size_t Buffered() const { return buffer_.size() + linesLength_; }
  void AppendLine(uint8_t row) {
    if (lines_.size() - linesLength_ < kLineRoom) WriteBuffer();
    linesLength_ += screen_.PlainLine(row, lines_.data() + linesLength_);
  }
  void AppendRowsToLastNonBlank();

  const ConsoleScreen& screen_;
  ConsoleTerminal terminal_;
  ConsoleSink sink_ = ConsoleSink::None;
  // Lines that go to a terminal (one too small for the live screen) are written at once, so
  // that an interrupted run has only the screen's rows left to write.
  bool linesToTerminal_ = false;
  // Plain lines to a file or a pipe.
  bool linesToFile_ = false;
  bool tracksRows_ = false;
  // The terminal view's output.
  std::string buffer_;
  // The plain lines, each made in place: room for a flush's worth and one line more.
  std::vector<char> lines_;
  size_t linesLength_ = 0;
  uint64_t lastFlushNanos_ = 0;
  sigset_t signalsBeforeScroll_;
};
