// Date and time from DOS (int 21h functions 2Ah and 2Ch).
#include "pc/dos_clock.h"

#include "pc/cpu.h"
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
  date->month = PcHighByte(r.dx);
  date->day = PcLowByte(r.dx);
  date->dayOfWeek = PcLowByte(r.ax);
}

void PcGetTime(PcTime* time) {
  DosRegisters r;
  r.ax = DosFunction(kGetTime);
  DosInterrupt<BiosVector::Dos>(r);
  time->hour = PcHighByte(r.cx);
  time->minute = PcLowByte(r.cx);
  time->second = PcHighByte(r.dx);
  time->hundredths = PcLowByte(r.dx);
}
