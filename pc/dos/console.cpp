// The text console: straight into video memory, or through the video BIOS when direct
// writes are off. The console keeps its own cursor and attribute and brings the hardware
// cursor there, so DOS and the BIOS see the same place.
#include "pc/console.h"

#include "pc/cpu.h"
#include "pc/delay.h"
#include "pc/dos/bios_call.h"
#include "pc/dos/dos_platform.h"
#include "pc/dos/far_memory.h"
#include "pc/dos/video_bios.h"
#include "pc/speaker.h"

namespace {

constexpr uint8_t kDefaultAttr = 0x07;
constexpr uint16_t kRowBytes = kPcScreenColumns * 2;
constexpr uint16_t kBellHertz = 800;
constexpr uint16_t kBellMilliseconds = 100;

namespace Control {
constexpr uint8_t Bell = 0x07;
constexpr uint8_t Backspace = 0x08;
constexpr uint8_t LineFeed = 0x0A;
constexpr uint8_t CarriageReturn = 0x0D;
}  // namespace Control

constexpr uint8_t kBlinkBit = 0x80;

struct ConsoleState {
  uint8_t column = 1;
  uint8_t row = 1;
  uint8_t attr = kDefaultAttr;
  bool direct = true;
  uint16_t scrolled = 0;
  uint16_t videoSegment = kColourVideoSegment;
};

ConsoleState console;

uint16_t Video(uint8_t ah, uint8_t al = 0, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  DosRegisters r;
  r.ax = DosFunction(ah, al);
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  DosInterrupt<BiosVector::Video>(r);
  return r.ax;
}

uint16_t CellOffset(uint8_t column, uint8_t row) {
  return static_cast<uint16_t>((row - 1) * kRowBytes + (column - 1) * 2);
}

uint16_t Blank() {
  return static_cast<uint16_t>((console.attr << 8) | ' ');
}

void SyncCursor() {
  Video(VideoBios::SetCursor, 0, kVideoPage << 8, 0,
        static_cast<uint16_t>(((console.row - 1) << 8) | (console.column - 1)));
}

void ScrollUp() {
  if (console.direct) {
    constexpr uint16_t kKeptWords = (kPcScreenRows - 1) * kPcScreenColumns;
    FarMoveDown16(console.videoSegment, 0, kRowBytes, kKeptWords);
    FarFill16(console.videoSegment, CellOffset(1, kPcScreenRows), Blank(), kPcScreenColumns);
  } else {
    Video(VideoBios::ScrollUp, 1, static_cast<uint16_t>(console.attr << 8), 0,
          static_cast<uint16_t>(((kPcScreenRows - 1) << 8) | (kPcScreenColumns - 1)));
  }
  ++console.scrolled;
}

void NewRow() {
  if (console.row < kPcScreenRows) {
    ++console.row;
  } else {
    ScrollUp();
  }
}

void PutCell(uint8_t ch) {
  if (console.direct) {
    FarPoke16(console.videoSegment, CellOffset(console.column, console.row),
              static_cast<uint16_t>((console.attr << 8) | ch));
  } else {
    SyncCursor();
    Video(VideoBios::WriteCell, ch, static_cast<uint16_t>((kVideoPage << 8) | console.attr), 1);
  }
}

void Bell() {
  PcSpeakerOn(kBellHertz);
  PcDelay(kBellMilliseconds);
  PcSpeakerOff();
}

}  // namespace

void DosConsoleStart() {
  uint8_t mode = PcLowByte(Video(VideoBios::GetMode));
  console.videoSegment = mode == kMonochromeMode ? kMonochromeVideoSegment : kColourVideoSegment;
  DosRegisters r;
  r.ax = DosFunction(VideoBios::GetCursor);
  r.bx = kVideoPage << 8;
  DosInterrupt<BiosVector::Video>(r);
  uint8_t row = static_cast<uint8_t>(PcHighByte(r.dx) + 1);
  uint8_t column = static_cast<uint8_t>(PcLowByte(r.dx) + 1);
  if (row <= kPcScreenRows && column <= kPcScreenColumns) {
    console.row = row;
    console.column = column;
  }
  // Text goes on in the colour found under the cursor, without its blink bit.
  console.attr = static_cast<uint8_t>(PcConsoleAttrAtCursor() & ~kBlinkBit);
}

void DosConsoleShowCursor() {
  SyncCursor();
}

// The hardware cursor follows at every control character, move and clear, and at exit;
// a run of printable characters moves it once, at the line end that follows (a BIOS call
// per character cost a fifth of the output time).
void PcConsoleWrite(uint8_t ch) {
  switch (ch) {
    case Control::CarriageReturn:
      console.column = 1;
      break;
    case Control::LineFeed:
      NewRow();
      break;
    case Control::Backspace:
      if (console.column > 1) --console.column;
      break;
    case Control::Bell:
      SyncCursor();
      Bell();
      return;
    default:
      PutCell(ch);
      if (console.column < kPcScreenColumns) {
        ++console.column;
      } else {
        console.column = 1;
        NewRow();
      }
      return;
  }
  SyncCursor();
}

size_t PcConsoleWriteUntil(const uint8_t* chars, size_t count, uint32_t stops) {
  size_t i = 0;
  for (; i < count; ++i) {
    const uint8_t ch = chars[i];
    if (ch < 32 && ((stops >> ch) & 1) != 0) break;
    PcConsoleWrite(ch);
  }
  return i;
}

void PcConsoleClear() {
  if (console.direct) {
    FarFill16(console.videoSegment, 0, Blank(), kPcScreenColumns * kPcScreenRows);
  } else {
    Video(VideoBios::ScrollUp, 0, static_cast<uint16_t>(console.attr << 8), 0,
          static_cast<uint16_t>(((kPcScreenRows - 1) << 8) | (kPcScreenColumns - 1)));
  }
  console.column = 1;
  console.row = 1;
  SyncCursor();
}

void PcConsoleClearEol() {
  uint8_t count = static_cast<uint8_t>(kPcScreenColumns - console.column + 1);
  if (console.direct) {
    FarFill16(console.videoSegment, CellOffset(console.column, console.row), Blank(), count);
  } else {
    SyncCursor();
    Video(VideoBios::WriteCell, ' ', static_cast<uint16_t>((kVideoPage << 8) | console.attr),
          count);
  }
}

void PcConsoleGoto(uint8_t column, uint8_t row) {
  if (column < 1 || column > kPcScreenColumns || row < 1 || row > kPcScreenRows) return;
  console.column = column;
  console.row = row;
  SyncCursor();
}

uint8_t PcConsoleColumn() {
  return console.column;
}
uint8_t PcConsoleRow() {
  return console.row;
}
uint8_t PcConsoleAttr() {
  return console.attr;
}
void PcConsoleSetAttr(uint8_t attr) {
  console.attr = attr;
}

uint8_t PcConsoleAttrAtCursor() {
  if (console.direct) {
    return FarPeek8(console.videoSegment,
                    static_cast<uint16_t>(CellOffset(console.column, console.row) + 1));
  }
  SyncCursor();
  return PcHighByte(Video(VideoBios::ReadCell, 0, kVideoPage << 8));
}

uint8_t PcVideoMode() {
  return PcLowByte(Video(VideoBios::GetMode));
}

void PcSetVideoMode(uint8_t mode) {
  Video(VideoBios::SetMode, mode);
  console.videoSegment = mode == kMonochromeMode ? kMonochromeVideoSegment : kColourVideoSegment;
  console.column = 1;
  console.row = 1;
}

void PcConsoleSetDirect(bool direct) {
  console.direct = direct;
}

uint16_t PcConsoleScrollCount() {
  return console.scrolled;
}
