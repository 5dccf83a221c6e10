// The console's output to the host: buffered, written to standard output in large pieces.
#include "pc/host/console/console_output.h"

#include <unistd.h>

#include <cerrno>

#include "pc/host/machine/clock.h"
#include "pc/host/machine/terminating_signals.h"

namespace {

// A terminal is brought up to date at a line feed, and any output goes out while the
// program waits, when this much time has passed since the last time.
constexpr uint64_t kTerminalFrameNanos = 20 * 1000 * 1000;

void WriteOut(const char* data, size_t left) {
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;  // nowhere to write to: the output is lost, the run goes on
    data += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace

// Only one of the two holds anything: the sink is the terminal view or the lines.
void ConsoleOutput::WriteBuffer() {
  WriteOut(buffer_.data(), buffer_.size());
  WriteOut(lines_.data(), linesLength_);
  buffer_.clear();
  linesLength_ = 0;
}

void ConsoleOutput::AppendRowsToLastNonBlank() {
  const int last = screen_.LastNonBlankRow();
  for (int row = 0; row <= last; ++row) AppendLine(static_cast<uint8_t>(row));
}

void ConsoleOutput::AttachStdout(const ConsoleSignalEntries& entries) {
  buffer_.clear();
  linesLength_ = 0;
  // The sink is chosen once: only its own buffer is ever filled.
  const bool lines = !ConsoleTerminal::HoldsScreen();
  if (lines) {
    lines_.resize(kFlushSize + kLineRoom);
  } else {
    buffer_.reserve(kFlushSize + 4096);
  }
  // The size counts once, at start: a terminal resized during the run keeps its view.
  sink_ = lines ? ConsoleSink::Lines : ConsoleSink::Terminal;
  linesToTerminal_ = sink_ == ConsoleSink::Lines && isatty(STDOUT_FILENO);
  if (sink_ == ConsoleSink::Terminal) terminal_.Start(&buffer_, entries);
  if (linesToTerminal_) terminal_.LinesStart(entries);
  tracksRows_ = sink_ == ConsoleSink::Terminal;
  linesToFile_ = sink_ == ConsoleSink::Lines && !linesToTerminal_;
  lastFlushNanos_ = HostMonotonicNanos();
}

void ConsoleOutput::BeforeScrollElsewhere() {
  if (sink_ == ConsoleSink::Lines) {
    AppendLine(0);
    // To a terminal the row goes out at once; a signal that would write the screen's rows
    // waits until the row has left the screen, so that it is not written twice.
    if (linesToTerminal_) HostHoldTerminatingSignals(&signalsBeforeScroll_);
    if (linesToTerminal_ || linesLength_ >= kFlushSize) WriteBuffer();
  } else if (sink_ == ConsoleSink::Terminal) {
    terminal_.Sync();
  }
}

void ConsoleOutput::AfterScrollElsewhere() {
  if (linesToTerminal_) HostLetTerminatingSignalsThrough(signalsBeforeScroll_);
  if (sink_ != ConsoleSink::Terminal) return;
  terminal_.Scroll();
  if (buffer_.size() >= kFlushSize) WriteBuffer();
}

void ConsoleOutput::BeforeWipe() {
  if (sink_ != ConsoleSink::Lines) return;
  AppendRowsToLastNonBlank();
  if (linesToTerminal_) WriteBuffer();
}

void ConsoleOutput::AllChanged() {
  if (sink_ == ConsoleSink::Terminal) terminal_.AllChanged();
}

void ConsoleOutput::LineFeedInTerminal() {
  const uint64_t now = HostMonotonicNanos();
  if (now - lastFlushNanos_ < kTerminalFrameNanos && buffer_.size() < kFlushSize) return;
  Flush();
}

void ConsoleOutput::Idle() {
  if (sink_ == ConsoleSink::None) return;
  if (HostMonotonicNanos() - lastFlushNanos_ >= kTerminalFrameNanos) Flush();
}

void ConsoleOutput::Flush() {
  if (sink_ == ConsoleSink::Terminal) terminal_.Sync();
  if (Buffered() != 0) WriteBuffer();
  lastFlushNanos_ = HostMonotonicNanos();
}

void ConsoleOutput::Finish() {
  if (linesToTerminal_) terminal_.LinesFinish();
  if (sink_ == ConsoleSink::Lines) AppendRowsToLastNonBlank();
  if (sink_ == ConsoleSink::Terminal) terminal_.Finish();
  if (Buffered() != 0) WriteBuffer();
  sink_ = ConsoleSink::None;
  linesToTerminal_ = false;
  linesToFile_ = false;
  tracksRows_ = false;
}
