// The text-mode console: characters written at the cursor, scrolling, clearing, the
// cursor, the attribute and the video mode.
#include <cstring>

#include "console_output.h"
#include "console_screen.h"
#include "host_console.h"
#include "host_machine.h"
#include "pc/console.h"
#include "pc/delay.h"
#include "pc/speaker.h"

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
// The BIOS beeps for BEL at about this pitch, for about this long.
constexpr uint16_t kBellHertz = 800;
constexpr uint16_t kBellMilliseconds = 100;

// The screen is the machine's.
ConsoleScreen& screen = HostMachineObject().console;
// The cells of the cursor's row, set again wherever the row or the ring's top moves.
uint8_t* cursorRowChars = screen.chars[0];
uint8_t* cursorRowAttrs = screen.attrs[0];

void CursorRowMoved() {
  cursorRowChars = screen.CharsOf(screen.row);
  cursorRowAttrs = screen.AttrsOf(screen.row);
}

void BlankRow(uint8_t row, uint8_t fromColumn, uint8_t attr) {
  const uint8_t count = static_cast<uint8_t>(kPcScreenColumns - fromColumn);
  std::memset(screen.CharsOf(row) + fromColumn, kBlank, count);
  std::memset(screen.AttrsOf(row) + fromColumn, attr, count);
  ConsoleOutputRowChanged(row);
}

void ResetScreen() {
  std::memset(screen.chars, kBlank, sizeof screen.chars);
  std::memset(screen.attrs, kDefaultAttr, sizeof screen.attrs);
  screen.top = 0;
  screen.column = 0;
  screen.row = 0;
  screen.attr = kDefaultAttr;
  screen.videoMode = kTextVideoMode;
  screen.direct = true;
  screen.scrollCount = 0;
  CursorRowMoved();
}

struct ScreenAtStart {
  ScreenAtStart() { ResetScreen(); }
} screenAtStart;

void ScrollUp() {
  ConsoleOutputBeforeScroll();
  screen.top = static_cast<uint8_t>((screen.top + 1) % kPcScreenRows);
  CursorRowMoved();
  ++screen.scrollCount;
  BlankRow(kPcScreenRows - 1, 0, screen.attr);
  ConsoleOutputAfterScroll();
}

void LineFeed() {
  if (screen.row + 1 < kPcScreenRows) {
    ++screen.row;
    CursorRowMoved();
  } else {
    ScrollUp();
  }
  ConsoleOutputLineFeed();
}

void WipeScreen(uint8_t attr) {
  ConsoleOutputBeforeWipe();
  for (uint8_t row = 0; row < kPcScreenRows; ++row) BlankRow(row, 0, attr);
  screen.column = 0;
  screen.row = 0;
  CursorRowMoved();
}

void Beep() {
  PcSpeakerOn(kBellHertz);
  PcDelay(kBellMilliseconds);
  PcSpeakerOff();
}

// CR, LF, BS and BEL move the cursor or sound; false for any other byte, which is shown.
bool CarryOutControl(uint8_t ch) {
  switch (ch) {
    case kCarriageReturn:
      screen.column = 0;
      return true;
    case kLineFeed:
      LineFeed();
      return true;
    case kBackspace:
      if (screen.column > 0) --screen.column;
      return true;
    case kBell:
      Beep();
      return true;
    default:
      return false;
  }
}

}  // namespace

ConsoleScreen& TheScreen() {
  return screen;
}

uint8_t RowTextLength(const uint8_t* chars) {
  uint8_t length = kPcScreenColumns;
  while (length > 0 && IsBlankChar(chars[length - 1])) --length;
  return length;
}

int LastNonBlankRow() {
  for (int row = kPcScreenRows - 1; row >= 0; --row)
    if (RowTextLength(screen.CharsOf(static_cast<uint8_t>(row))) > 0) return row;
  return -1;
}

void PcConsoleWrite(uint8_t ch) {
  if (ch <= kCarriageReturn && CarryOutControl(ch)) return;
  cursorRowChars[screen.column] = ch;
  cursorRowAttrs[screen.column] = screen.attr;
  ConsoleOutputRowChanged(screen.row);
  if (screen.column + 1 < kPcScreenColumns) {
    ++screen.column;
  } else {
    screen.column = 0;
    LineFeed();
  }
}

void PcConsoleClear() {
  WipeScreen(screen.attr);
}

void PcConsoleClearEol() {
  BlankRow(screen.row, screen.column, screen.attr);
}

void PcConsoleGoto(uint8_t column, uint8_t row) {
  if (column < 1 || column > kPcScreenColumns || row < 1 || row > kPcScreenRows) return;
  screen.column = static_cast<uint8_t>(column - 1);
  screen.row = static_cast<uint8_t>(row - 1);
  CursorRowMoved();
}

uint8_t PcConsoleColumn() {
  return static_cast<uint8_t>(screen.column + 1);
}
uint8_t PcConsoleRow() {
  return static_cast<uint8_t>(screen.row + 1);
}

uint8_t PcConsoleAttr() {
  return screen.attr;
}
void PcConsoleSetAttr(uint8_t attr) {
  screen.attr = attr;
}

uint8_t PcConsoleAttrAtCursor() {
  return screen.AttrsOf(screen.row)[screen.column];
}

uint8_t PcVideoMode() {
  return screen.videoMode;
}

// Setting a mode clears the screen as the video BIOS does, in light grey on black.
void PcSetVideoMode(uint8_t mode) {
  screen.videoMode = mode;
  WipeScreen(kDefaultAttr);
}

void PcConsoleSetDirect(bool direct) {
  screen.direct = direct;
}

uint16_t PcConsoleScrollCount() {
  return screen.scrollCount;
}

uint8_t PcHostScreenChar(uint8_t column, uint8_t row) {
  if (column < 1 || column > kPcScreenColumns || row < 1 || row > kPcScreenRows) return 0;
  return screen.CharsOf(static_cast<uint8_t>(row - 1))[column - 1];
}

uint8_t PcHostScreenAttr(uint8_t column, uint8_t row) {
  if (column < 1 || column > kPcScreenColumns || row < 1 || row > kPcScreenRows) return 0;
  return screen.AttrsOf(static_cast<uint8_t>(row - 1))[column - 1];
}

std::string PcHostScreenRowText(uint8_t row) {
  if (row < 1 || row > kPcScreenRows) return "";
  return ConsoleRowUtf8(static_cast<uint8_t>(row - 1), false);
}

void PcHostConsoleReset() {
  ConsoleOutputDiscard();
  ResetScreen();
  ConsoleOutputAllChanged();
}
