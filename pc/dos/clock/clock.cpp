// CLOCK <year> <month> <day> <hour> <minute> <second>: sets the DOS date and time
// (int 21h functions 2Bh and 2Dh) and the BIOS tick count to the same time of day (int 1Ah
// function 01h), for DOSes that take the time from the tick count. CLOCK <file>: writes the date
// and time as "YYYY-MM-DD HH:MM:SS.hh" into the file. Exit level 0, or 1 when DOS refuses.
#include "pc/cpu.h"
#include "pc/dos/bios_call.h"
#include "pc/dos_clock.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"
#include "pc/program.h"

namespace {

constexpr uint8_t kSetDate = 0x2B;
constexpr uint8_t kSetTime = 0x2D;
constexpr uint8_t kRefused = 0xFF;
constexpr uint8_t kBiosClock = 0x1A;
constexpr uint8_t kSetTickCount = 0x01;
// 18.2065 ticks a second, as 18 + 2065/10000; a few ticks more put the clock a fifth of a
// second into the second, so that it does not tick over at once.
constexpr uint32_t kWholeTicksPerSecond = 18;
constexpr uint32_t kFractionPerSecond = 2065;
constexpr uint32_t kFractionUnit = 10000;
constexpr uint32_t kIntoTheSecond = 4;

uint16_t Argument(uint16_t index) {
  char text[8];
  uint8_t n = PcArgText(index, text, sizeof(text));
  uint16_t value = 0;
  for (uint8_t i = 0; i < n; ++i) value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
  return value;
}

void Digits(char* out, uint16_t value, uint8_t count) {
  while (count-- > 0) {
    out[count] = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  }
}

void SetClock() {
  DosRegisters date;
  date.ax = DosFunction(kSetDate);
  date.cx = Argument(1);
  date.dx = static_cast<uint16_t>((Argument(2) << 8) | Argument(3));
  DosInterrupt<BiosVector::Dos>(date);
  DosRegisters time;
  time.ax = DosFunction(kSetTime);
  time.cx = static_cast<uint16_t>((Argument(4) << 8) | Argument(5));
  time.dx = static_cast<uint16_t>(Argument(6) << 8);
  DosInterrupt<BiosVector::Dos>(time);
  uint32_t seconds = static_cast<uint32_t>(Argument(4)) * 3600 + Argument(5) * 60u + Argument(6);
  uint32_t ticks = seconds * kWholeTicksPerSecond + seconds * kFractionPerSecond / kFractionUnit +
                   kIntoTheSecond;
  DosRegisters tick;
  tick.ax = DosFunction(kSetTickCount);
  tick.cx = static_cast<uint16_t>(ticks >> 16);
  tick.dx = static_cast<uint16_t>(ticks);
  DosInterrupt<kBiosClock>(tick);
  PcExit(PcLowByte(date.ax) == kRefused || PcLowByte(time.ax) == kRefused ? 1 : 0);
}

void SaveClock() {
  char path[80];
  uint8_t n = PcArgText(1, path, sizeof(path) - 1);
  path[n] = 0;
  PcDate date;
  PcTime time;
  PcGetDate(&date);
  PcGetTime(&time);
  char text[] = "YYYY-MM-DD HH:MM:SS.hh\r\n";
  Digits(text, date.year, 4);
  Digits(text + 5, date.month, 2);
  Digits(text + 8, date.day, 2);
  Digits(text + 11, time.hour, 2);
  Digits(text + 14, time.minute, 2);
  Digits(text + 17, time.second, 2);
  Digits(text + 20, time.hundredths, 2);
  PcHandle handle;
  uint16_t done;
  if (PcFileCreate(path, &handle) != 0) PcExit(1);
  if (PcFileWrite(handle, text, sizeof(text) - 1, &done) != 0) PcExit(1);
  PcExit(PcFileClose(handle) == 0 ? 0 : 1);
}

}  // namespace

void ProgramMain() {
  if (PcArgCount() >= 6) SetClock();
  SaveClock();
}
