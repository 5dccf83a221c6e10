// The text-mode console: characters written at the cursor, scrolling, clearing, the
// cursor, the attribute and the video mode.
#include <cstring>

#include "pc/console.h"
#include "pc/delay.h"
#include "pc/host/console/console.h"
#include "pc/host/console/console_output.h"
#include "pc/host/console/console_screen.h"
#include "pc/host/machine/machine.h"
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
  // A whole row (each scroll's new one) as stores of a known size, without the calls.
  if (fromColumn == 0) {
    std::memset(screen.CharsOf(row), kBlank, kPcScreenColumns);
    std::memset(screen.AttrsOf(row), attr, kPcScreenColumns);
    ConsoleOutputRowChanged(row);
    return;
  }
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

// The bytes that PcConsoleWrite carries out instead of showing.
bool IsControl(uint8_t ch) {
  return ch <= kCarriageReturn &&
         (ch == kCarriageReturn || ch == kLineFeed || ch == kBackspace || ch == kBell);
}

// The cursor moves on past `count` characters shown from `column`, to the next row after
// the last column.
inline void MoveOn(uint8_t column, uint8_t count) {
  if (column + count < kPcScreenColumns) {
    screen.column = static_cast<uint8_t>(column + count);
  } else {
    screen.column = 0;
    LineFeed();
  }
}

// Puts up to `limit` characters from the cursor's column into its row in the attribute, as
// far as the first control byte; the number put. The cursor stays.
inline size_t PutShown(const uint8_t* chars, size_t limit) {
  uint8_t* const rowChars = cursorRowChars + screen.column;
  uint8_t* const rowAttrs = cursorRowAttrs + screen.column;
  const uint8_t attr = screen.attr;
  size_t run = 0;
  for (; run < limit && !IsControl(chars[run]); ++run) {
    rowChars[run] = chars[run];
    rowAttrs[run] = attr;
  }
  return run;
}

// The text a run at a time: up to a control byte, carried out, or the row's end.
void WriteTextInPieces(const uint8_t* chars, size_t count) {
  while (count > 0) {
    const uint8_t column = screen.column;
    const size_t room = kPcScreenColumns - column;
    size_t run = PutShown(chars, count < room ? count : room);
    if (run == 0) {
      (void)CarryOutControl(*chars);
      run = 1;
    } else {
      ConsoleOutputRowChanged(screen.row);
      MoveOn(column, static_cast<uint8_t>(run));
    }
    chars += run;
    count -= run;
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
  const uint8_t column = screen.column;
  cursorRowChars[column] = ch;
  cursorRowAttrs[column] = screen.attr;
  ConsoleOutputRowChanged(screen.row);
  MoveOn(column, 1);
}

void PcConsoleWriteText(const uint8_t* chars, size_t count) {
  // Commonest: shown characters alone, ending before the row's end, so that nothing but the
  // cells and the column change; a short text cell by cell, without the calls that copy and
  // fill. Otherwise the text goes in piece by piece.
  const uint8_t column = screen.column;
  const size_t room = kPcScreenColumns - column;
  constexpr size_t kShort = 16;
  if (count < kShort && count < room) {
    if (PutShown(chars, count) != count) return WriteTextInPieces(chars, count);
    ConsoleOutputRowChanged(screen.row);
    screen.column = static_cast<uint8_t>(column + count);
    return;
  }
  if (count >= room) return WriteTextInPieces(chars, count);
  // Eight bytes at a time none of them below CR, the highest control byte, are all shown:
  // with every byte below 80h, subtracting 0Eh from each borrows into its top bit exactly
  // when it is below 0Eh (a byte of 80h or more cannot be below). The rest one by one.
  constexpr uint64_t kTopBits = 0x8080808080808080ull;
  constexpr uint64_t kFirstShown = 0x0E0E0E0E0E0E0E0Eull;
  static_assert(kCarriageReturn + 1 == 0x0E, "CR is the highest control byte");
  size_t checked = 0;
  for (; checked + sizeof(uint64_t) <= count; checked += sizeof(uint64_t)) {
    uint64_t eight;
    std::memcpy(&eight, chars + checked, sizeof eight);
    if (((eight - kFirstShown) & ~eight & kTopBits) != 0) break;
  }
  for (; checked < count; ++checked)
    if (IsControl(chars[checked])) return WriteTextInPieces(chars, count);
  std::memcpy(cursorRowChars + column, chars, count);
  std::memset(cursorRowAttrs + column, screen.attr, count);
  ConsoleOutputRowChanged(screen.row);
  screen.column = static_cast<uint8_t>(column + count);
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
