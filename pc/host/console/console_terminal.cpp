// The live terminal view: the screen occupies the bottom 25 lines of the terminal. What
// the terminal shows is kept in a shadow copy, so that only changed cells are drawn; a
// scroll of the screen is a line feed on the terminal's last line, which moves the row
// that leaves the screen into the terminal's scroll-back.
#include "pc/host/console/console_terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/host/console/cp437_table.h"
#include "pc/host/machine/terminating_signals.h"

namespace {

// PC colour number (0-7) to the ANSI colour digit.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBrightBit = 0x08;

void CatchResize(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
}

void WriteAll(const char* data, size_t length) {
  for (size_t done = 0; done < length;) {
    const ssize_t written = write(STDOUT_FILENO, data + done, length - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (written == 0 || errno != EINTR) {
      break;  // nowhere to write to: the rest is lost, as in the run
    }
  }
}

}  // namespace

// 1-based terminal line of screen row `row`.
int ConsoleTerminal::LineOf(int row) const {
  return height_ - kPcScreenRows + row + 1;
}

void ConsoleTerminal::MoveTo(int row, int column) {
  if (cursorRow_ == row && cursorColumn_ == column) return;
  char text[24];
  const int length = std::snprintf(text, sizeof text, "\x1b[%d;%dH", LineOf(row), column + 1);
  out_->append(text, static_cast<size_t>(length));
  cursorRow_ = row;
  cursorColumn_ = column;
}

// Bright foregrounds as 90-97, so that all 16 colours show distinct in any colour terminal;
// blink as SGR 5.
void ConsoleTerminal::SetAttr(uint8_t attr) {
  if (attr_ == attr) return;
  std::string& out = *out_;
  out += "\x1b[0;";
  if (attr & kBlinkBit) out += "5;";
  out += (attr & kBrightBit) ? '9' : '3';
  out += kAnsiDigit[attr & 0x07];
  out += ";4";
  out += kAnsiDigit[(attr >> 4) & 0x07];
  out += 'm';
  attr_ = attr;
}

void ConsoleTerminal::DrawCell(int row, int column, uint8_t ch, uint8_t attr) {
  MoveTo(row, column);
  SetAttr(attr);
  const Utf8Glyph& glyph = kCp437Utf8.glyphs[ch];
  out_->append(glyph.bytes, glyph.length);
  shadowChars_[row][column] = ch;
  shadowAttrs_[row][column] = attr;
  // After the last column a terminal of 80 columns waits to wrap: position unknown.
  cursorColumn_ = column + 1 < kPcScreenColumns ? column + 1 : -1;
}

void ConsoleTerminal::SyncRow(int row) {
  const uint8_t* chars = screen_.CharsOf(static_cast<uint8_t>(row));
  const uint8_t* attrs = screen_.AttrsOf(static_cast<uint8_t>(row));
  const bool known = shadowKnown_[row];
  for (int column = 0; column < kPcScreenColumns; ++column) {
    if (known && shadowChars_[row][column] == chars[column] &&
        shadowAttrs_[row][column] == attrs[column])
      continue;
    DrawCell(row, column, chars[column], attrs[column]);
  }
  shadowKnown_[row] = true;
}

void ConsoleTerminal::ReadHeight() {
  winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) height_ = size.ws_row;
  hidden_ = height_ < kPcScreenRows ? kPcScreenRows - height_ : 0;
}

// The rows still on the screen (those above went out as they left it), so that the last
// screen stays.
void ConsoleTerminal::WriteRowsInLines() const {
  const int last = screen_.LastNonBlankRow();
  for (int row = 0; row <= last; ++row) {
    char line[kRowUtf8Capacity + 1];
    WriteAll(line, screen_.LineUtf8(static_cast<uint8_t>(row), line));
  }
}

// Interrupted from outside (Ctrl-C, a hang-up, kill), the run ends without its exit: the
// live view's attributes are reset first, so that the shell does not go on in colour; the
// plain lines write the rows still on the screen.
void ConsoleTerminal::AtSignal() const {
  if (lines_) {
    WriteRowsInLines();
    return;
  }
  static const char kReset[] = "\x1b[0m\r\n";
  WriteAll(kReset, sizeof kReset - 1);
}

bool ConsoleTerminal::HoldsScreen() {
  winsize size;
  if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
  return size.ws_col >= kPcScreenColumns && size.ws_row >= kPcScreenRows;
}

void ConsoleTerminal::Start(std::string* out, const ConsoleSignalEntries& entries) {
  lines_ = false;
  lastStep_ = entries.lastStep;
  HostAddLastStep(entries.lastStep);
  CatchResize(entries.resized);
  out_ = out;
  ReadHeight();
  // Room for the screen below what the terminal showed before; that goes up, not away.
  out->append("\r");
  for (int i = 0; i < kPcScreenRows; ++i) out->push_back('\n');
  AllChanged();
}

void ConsoleTerminal::LinesStart(const ConsoleSignalEntries& entries) {
  lines_ = true;
  lastStep_ = entries.lastStep;
  HostAddLastStep(entries.lastStep);
}

void ConsoleTerminal::LinesFinish() {
  if (lastStep_ != nullptr) HostRemoveLastStep(lastStep_);
  lines_ = false;
}

void ConsoleTerminal::AllChanged() {
  for (int row = 0; row < kPcScreenRows; ++row) {
    dirty_[row] = true;
    shadowKnown_[row] = false;
  }
}

void ConsoleTerminal::Sync() {
  if (out_ == nullptr) return;
  // A resized terminal moves its bottom lines: the screen is drawn afresh where it now is.
  if (resized_) {
    resized_ = 0;
    ReadHeight();
    AllChanged();
    attr_ = -1;
    cursorRow_ = -1;
  }
  for (int row = hidden_; row < kPcScreenRows; ++row) {
    if (!dirty_[row]) continue;
    SyncRow(row);
    dirty_[row] = false;
  }
  if (Visible(screen_.row)) MoveTo(screen_.row, screen_.column);
}

void ConsoleTerminal::Scroll() {
  if (out_ == nullptr) return;
  MoveTo(kPcScreenRows - 1, 0);
  out_->push_back('\n');
  std::memmove(shadowChars_[0], shadowChars_[1], sizeof shadowChars_ - sizeof shadowChars_[0]);
  std::memmove(shadowAttrs_[0], shadowAttrs_[1], sizeof shadowAttrs_ - sizeof shadowAttrs_[0]);
  std::memmove(shadowKnown_, shadowKnown_ + 1, kPcScreenRows - 1);
  shadowKnown_[kPcScreenRows - 1] = false;
  dirty_[kPcScreenRows - 1] = true;
  cursorColumn_ = -1;
}

void ConsoleTerminal::Finish() {
  if (out_ == nullptr) return;
  Sync();
  out_->append("\x1b[0m");
  attr_ = -1;
  const int next = screen_.LastNonBlankRow() + 1;
  if (next >= kPcScreenRows) {
    MoveTo(kPcScreenRows - 1, 0);
    out_->append("\r\n");
  } else {
    cursorRow_ = -1;
    MoveTo(next < hidden_ ? hidden_ : next, 0);
    out_->append("\x1b[J");
  }
  out_ = nullptr;
}
