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

#include "pc/host/console/console_output.h"
#include "pc/host/console/console_screen.h"
#include "pc/host/console/cp437_table.h"
#include "pc/host/machine/terminating_signals.h"

namespace {

// PC colour number (0-7) to the ANSI colour digit.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBrightBit = 0x08;

struct TerminalState {
  std::string* out = nullptr;
  int height = kPcScreenRows;  // terminal lines (a real terminal may have fewer)
  int hidden = 0;              // screen rows above the terminal's top (a short terminal)
  uint8_t shadowChars[kPcScreenRows][kPcScreenColumns];
  uint8_t shadowAttrs[kPcScreenRows][kPcScreenColumns];
  bool shadowKnown[kPcScreenRows];
  bool dirty[kPcScreenRows];
  int attr = -1;                          // the terminal's current attribute, -1 unknown
  int cursorRow = -1, cursorColumn = -1;  // terminal cursor (screen coordinates), -1 unknown
};

TerminalState term;

// 1-based terminal line of screen row `row`.
int LineOf(int row) {
  return term.height - kPcScreenRows + row + 1;
}

bool Visible(int row) {
  return row >= term.hidden;
}

void MoveTo(int row, int column) {
  if (term.cursorRow == row && term.cursorColumn == column) return;
  char text[24];
  const int length = std::snprintf(text, sizeof text, "\x1b[%d;%dH", LineOf(row), column + 1);
  term.out->append(text, static_cast<size_t>(length));
  term.cursorRow = row;
  term.cursorColumn = column;
}

// Bright foregrounds as 90-97, so that all 16 colours show distinct in any colour terminal;
// blink as SGR 5.
void SetAttr(uint8_t attr) {
  if (term.attr == attr) return;
  std::string& out = *term.out;
  out += "\x1b[0;";
  if (attr & kBlinkBit) out += "5;";
  out += (attr & kBrightBit) ? '9' : '3';
  out += kAnsiDigit[attr & 0x07];
  out += ";4";
  out += kAnsiDigit[(attr >> 4) & 0x07];
  out += 'm';
  term.attr = attr;
}

void DrawCell(int row, int column, uint8_t ch, uint8_t attr) {
  MoveTo(row, column);
  SetAttr(attr);
  const Utf8Glyph& glyph = kCp437Utf8.glyphs[ch];
  term.out->append(glyph.bytes, glyph.length);
  term.shadowChars[row][column] = ch;
  term.shadowAttrs[row][column] = attr;
  // After the last column a terminal of 80 columns waits to wrap: position unknown.
  term.cursorColumn = column + 1 < kPcScreenColumns ? column + 1 : -1;
}

void SyncRow(int row) {
  ConsoleScreen& screen = TheScreen();
  const uint8_t* chars = screen.CharsOf(static_cast<uint8_t>(row));
  const uint8_t* attrs = screen.AttrsOf(static_cast<uint8_t>(row));
  const bool known = term.shadowKnown[row];
  for (int column = 0; column < kPcScreenColumns; ++column) {
    if (known && term.shadowChars[row][column] == chars[column] &&
        term.shadowAttrs[row][column] == attrs[column])
      continue;
    DrawCell(row, column, chars[column], attrs[column]);
  }
  term.shadowKnown[row] = true;
}

// Interrupted from outside (Ctrl-C, a hang-up, kill), the run ends without its exit: the
// terminal's attributes are reset first, so that the shell does not go on in colour.
void ResetColoursAtSignal() {
  static const char kReset[] = "\x1b[0m\r\n";
  if (write(STDOUT_FILENO, kReset, sizeof kReset - 1) < 0) {
  }
}

// Interrupted from outside while the plain lines go to the terminal, the run writes the
// rows still on the screen (those above went out as they left it), so that the last screen
// stays. Only memory reads and write(2): a signal handler may do no more.
void WriteRowsAtSignal() {
  const int last = LastNonBlankRow();
  for (int row = 0; row <= last; ++row) {
    const uint8_t screenRow = static_cast<uint8_t>(row);
    char line[kRowUtf8Capacity + 1];
    size_t length = RowUtf8(screenRow, RowTextLength(TheScreen().CharsOf(screenRow)), line);
    line[length++] = '\n';
    for (size_t done = 0; done < length;) {
      const ssize_t written = write(STDOUT_FILENO, line + done, length - done);
      if (written > 0) {
        done += static_cast<size_t>(written);
      } else if (written == 0 || errno != EINTR) {
        break;  // nowhere to write to: the rest is lost, as in the run
      }
    }
  }
}

volatile sig_atomic_t resized = 0;

void OnResize(int) {
  resized = 1;
}

void CatchResize() {
  struct sigaction action = {};
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
}

void ReadHeight() {
  winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) term.height = size.ws_row;
  term.hidden = term.height < kPcScreenRows ? kPcScreenRows - term.height : 0;
}

}  // namespace

bool TerminalHoldsScreen() {
  winsize size;
  if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
  return size.ws_col >= kPcScreenColumns && size.ws_row >= kPcScreenRows;
}

void TerminalStart(std::string* out) {
  HostAddLastStep(ResetColoursAtSignal);
  CatchResize();
  term = TerminalState{};
  term.out = out;
  ReadHeight();
  // Room for the screen below what the terminal showed before; that goes up, not away.
  out->append("\r");
  for (int i = 0; i < kPcScreenRows; ++i) out->push_back('\n');
  TerminalAllChanged();
}

void TerminalLinesStart() {
  HostAddLastStep(WriteRowsAtSignal);
}

void TerminalLinesFinish() {
  HostRemoveLastStep(WriteRowsAtSignal);
}

void TerminalRowChanged(uint8_t row) {
  term.dirty[row] = true;
}

void TerminalAllChanged() {
  for (int row = 0; row < kPcScreenRows; ++row) {
    term.dirty[row] = true;
    term.shadowKnown[row] = false;
  }
}

void TerminalSync() {
  if (term.out == nullptr) return;
  // A resized terminal moves its bottom lines: the screen is drawn afresh where it now is.
  if (resized) {
    resized = 0;
    ReadHeight();
    TerminalAllChanged();
    term.attr = -1;
    term.cursorRow = -1;
  }
  for (int row = term.hidden; row < kPcScreenRows; ++row) {
    if (!term.dirty[row]) continue;
    SyncRow(row);
    term.dirty[row] = false;
  }
  const ConsoleScreen& screen = TheScreen();
  if (Visible(screen.row)) MoveTo(screen.row, screen.column);
}

void TerminalScroll() {
  if (term.out == nullptr) return;
  MoveTo(kPcScreenRows - 1, 0);
  term.out->push_back('\n');
  std::memmove(term.shadowChars[0], term.shadowChars[1],
               sizeof term.shadowChars - sizeof term.shadowChars[0]);
  std::memmove(term.shadowAttrs[0], term.shadowAttrs[1],
               sizeof term.shadowAttrs - sizeof term.shadowAttrs[0]);
  std::memmove(term.shadowKnown, term.shadowKnown + 1, kPcScreenRows - 1);
  term.shadowKnown[kPcScreenRows - 1] = false;
  term.dirty[kPcScreenRows - 1] = true;
  term.cursorColumn = -1;
}

void TerminalFinish() {
  if (term.out == nullptr) return;
  TerminalSync();
  term.out->append("\x1b[0m");
  term.attr = -1;
  const int next = LastNonBlankRow() + 1;
  if (next >= kPcScreenRows) {
    MoveTo(kPcScreenRows - 1, 0);
    term.out->append("\r\n");
  } else {
    term.cursorRow = -1;
    MoveTo(next < term.hidden ? term.hidden : next, 0);
    term.out->append("\x1b[J");
  }
  term.out = nullptr;
}
