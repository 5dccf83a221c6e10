// The console shown live in a terminal with ANSI (ECMA-48) sequences, and the end of the
// plain lines in a terminal too small for that.
#pragma once

#include <signal.h>
#include <stdint.h>

#include <string>

#include "pc/host/console/console_screen.h"

// What the process's signals reach: the last step of a run that a terminating signal ends
// (machine/terminating_signals.h) and the handler of SIGWINCH. A signal handler has no
// object: whoever starts the terminal names entries that reach it.
struct ConsoleSignalEntries {
  void (*lastStep)();
  void (*resized)(int signalNumber);
};

class ConsoleTerminal {
 public:
  explicit ConsoleTerminal(const ConsoleScreen& screen) : screen_(screen) {}

  // True when standard output is a terminal that holds the whole screen: it reports at
  // least 80 columns and 25 lines now. A smaller one (or one of unknown size) would cut
  // the screen off, so it gets the plain lines instead.
  static bool HoldsScreen();

  // The plain lines go to a terminal: a run ended from outside (Ctrl-C, a hang-up, kill)
  // writes the screen's rows first. The finish leaves that to the console output's own end.
  void LinesStart(const ConsoleSignalEntries& entries);
  void LinesFinish();

  // Takes the bottom 25 lines of the terminal for the screen; output goes into `out`.
  void Start(std::string* out, const ConsoleSignalEntries& entries);
  void RowChanged(uint8_t row) { dirty_[row] = true; }
  void AllChanged();
  // Brings the terminal up to date with the screen, the cursor included.
  void Sync();
  // Scrolls the terminal one line, so that the screen's top row goes into its scroll-back.
  void Scroll();
  // Leaves the last screen visible, the terminal's cursor on the line after its last
  // non-blank row and the attributes reset.
  void Finish();

  // What the entries come to: a terminating signal resets the colours (live view) or
  // writes the screen's rows (plain lines); a resize redraws the screen at the terminal's
  // new bottom lines when next brought up to date. Only memory reads and write(2), as a
  // signal handler may do.
  void AtSignal() const;
  void OnResized() { resized_ = 1; }

 private:
  int LineOf(int row) const;
  bool Visible(int row) const { return row >= hidden_; }
  void MoveTo(int row, int column);
  void SetAttr(uint8_t attr);
  void DrawCell(int row, int column, uint8_t ch, uint8_t attr);
  void SyncRow(int row);
  void ReadHeight();
  void WriteRowsInLines() const;

  const ConsoleScreen& screen_;
  std::string* out_ = nullptr;
  bool lines_ = false;            // the plain lines' last step is in place
  void (*lastStep_)() = nullptr;  // the entry the last steps were given
  int height_ = kPcScreenRows;    // terminal lines (a real terminal may have fewer)
  int hidden_ = 0;                // screen rows above the terminal's top
  uint8_t shadowChars_[kPcScreenRows][kPcScreenColumns] = {};
  uint8_t shadowAttrs_[kPcScreenRows][kPcScreenColumns] = {};
  bool shadowKnown_[kPcScreenRows] = {};
  bool dirty_[kPcScreenRows] = {};
  int attr_ = -1;                           // the terminal's current attribute, -1 unknown
  int cursorRow_ = -1, cursorColumn_ = -1;  // terminal cursor (screen coordinates), -1 unknown
  volatile sig_atomic_t resized_ = 0;
};
