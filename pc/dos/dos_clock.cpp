// Date and time from DOS (int 21h functions 2Ah and 2Ch).
#include "pc/dos_clock.h"

#include "pc/dos/bios_call.h"

namespace {
constexpr uint8_t kGetDate = 0x2A;
constexpr uint8_t kGetTime = 0x2C;
}  // namespace

void PcGetDate(PcDate* date) {
  DosRegisters r;
  r.ax = DosFunction(kGetDate);
  DosInterrupt<BiosVector::Dos>(r);
  date->year = r.cx;
  date->month = HighByte(r.dx);
  date->day = LowByte(r.dx);
  date->dayOfWeek = LowByte(r.ax);
}

void PcGetTime(PcTime* time) {
  DosRegisters r;
  r.ax = DosFunction(kGetTime);
  DosInterrupt<BiosVector::Dos>(r);
  time->hour = HighByte(r.cx);
  time->minute = LowByte(r.cx);
  time->second = HighByte(r.dx);
  time->hundredths = LowByte(r.dx);
}
