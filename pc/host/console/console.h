// The text-mode console of the simulated PC: characters written at the cursor, scrolling,
// clearing, the cursor, the attribute and the video mode, on a screen of its own whose
// rows go out through its output. BEL sounds `speaker`; a wait of the program goes through
// the console, so that what it shows so far goes out first.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "pc/host/console/console_output.h"
#include "pc/host/console/console_screen.h"
#include "pc/host/devices/speaker.h"
#include "pc/host/machine/scheduler.h"

class HostConsole {
 public:
  HostConsole(HostSpeaker& speaker, HostScheduler& scheduler);
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  // The operations of pc/console.h.
  void Write(uint8_t ch);
  size_t WriteUntil(const uint8_t* chars, size_t count, uint32_t stops);
  void Clear();
  void ClearEol();
  void Goto(uint8_t column, uint8_t row);
  uint8_t Column() const { return static_cast<uint8_t>(screen_.column + 1); }
  uint8_t Row() const { return static_cast<uint8_t>(screen_.row + 1); }
  uint8_t Attr() const { return screen_.attr; }
  void SetAttr(uint8_t attr) { screen_.attr = attr; }
  uint8_t AttrAtCursor() const { return screen_.AttrsOf(screen_.row)[screen_.column]; }
  uint8_t VideoMode() const { return screen_.videoMode; }
  void SetVideoMode(uint8_t mode);
  void SetDirect(bool direct) { screen_.direct = direct; }
  uint16_t ScrollCount() const { return screen_.scrollCount; }

  // The program's plain wait (PcDelay): the output so far shows, the speaker's log notes
  // it, then the machine waits.
  void Delay(uint16_t milliseconds);

  // Cell contents at a 1-based column and row (0 outside the screen).
  uint8_t CharAt(uint8_t column, uint8_t row) const;
  uint8_t AttrAt(uint8_t column, uint8_t row) const;
  // Row `row` (1-based) as UTF-8 text of 80 characters.
  std::string RowText(uint8_t row) const;
  // A fresh blank screen as at start (attribute 07h, cursor 1,1, mode 3, no rows
  // scrolled); output not yet written to standard output is discarded.
  void Reset();

  const ConsoleScreen& Screen() const { return screen_; }
  ConsoleScreen& Screen() { return screen_; }
  ConsoleOutput& Output() { return output_; }

 private:
  // The cursor's row pointers at storage row `stored`.
  void PointCursorAt(uint8_t stored);
  void CursorRowMoved();
  // Blanks storage row `stored`, screen row `row`, whole in `attr`.
  void BlankStored(uint8_t stored, uint8_t row, uint8_t attr);
  void BlankRow(uint8_t row, uint8_t fromColumn, uint8_t attr);
  void ScrollUp();
  void LineFeed();
  void WipeScreen(uint8_t attr);
  void Beep();
  bool CarryOutControl(uint8_t ch);
  void MoveOn(uint8_t column, uint8_t count);
  size_t PutShown(const uint8_t* chars, size_t limit, uint32_t stops);
  size_t WriteInPieces(const uint8_t* chars, size_t count, uint32_t stops);

  HostSpeaker& speaker_;
  HostScheduler& scheduler_;
  ConsoleScreen screen_;
  ConsoleOutput output_;
  // The cells of the cursor's row, set again wherever the row or the ring's top moves.
  uint8_t* cursorRowChars_;
  uint8_t* cursorRowAttrs_;
  RowLine* cursorRowLine_;
};
