// I/O ports, the interrupt flag, BIOS data and services, and the time-slice release.
#include "pc/cpu.h"

#include "pc/dos/bios_call.h"
#include "pc/dos/far_memory.h"
#include "pc/dos/port_io.h"

namespace {

constexpr uint32_t kInterruptFlag = 0x0200;

constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kTickCountOffset = 0x006C;
constexpr uint16_t kBiosRomSegment = 0xF000;
constexpr uint16_t kModelByteOffset = 0xFFFE;

constexpr uint16_t kSystemConfiguration = 0xC000;  // int 15h AH=C0h
constexpr uint16_t kOs2ReleaseSlice = 0x1000;      // int 15h AX=1000h
constexpr uint16_t kReleaseTimeSlice = 0x1680;     // int 2Fh AX=1680h

}  // namespace

uint8_t PcPortIn(uint16_t port) {
  return DosInByte(port);
}

void PcPortOut(uint16_t port, uint8_t value) {
  DosOutByte(port, value);
}

bool PcInterruptsOff() {
  uint32_t flags;
  asm volatile("pushfl\n\tpopl %0\n\tcli" : "=r"(flags) : : "memory");
  return (flags & kInterruptFlag) != 0;
}

void PcInterruptsRestore(bool wereOn) {
  if (wereOn) asm volatile("sti" : : : "memory");
}

uint32_t PcBiosTicks() {
  // The timer interrupt changes both words; read them with interrupts held off.
  bool wereOn = PcInterruptsOff();
  uint16_t low = FarPeek16(kBiosDataSegment, kTickCountOffset);
  uint16_t high = FarPeek16(kBiosDataSegment, kTickCountOffset + 2);
  PcInterruptsRestore(wereOn);
  return (static_cast<uint32_t>(high) << 16) | low;
}

uint8_t PcBiosModelByte() {
  return FarPeek8(kBiosRomSegment, kModelByteOffset);
}

bool PcSystemConfigTable(uint8_t* out, uint8_t count) {
  // ES:BX go in as 0:0, so that a BIOS without the service, which leaves them alone and
  // may not set the carry flag, is told apart by ES and BX coming back both 0. The service
  // answers in ES:BX, so ES is kept around the call.
  uint16_t ax = kSystemConfiguration;
  uint16_t bx = 0;
  uint16_t es = 0;
  bool carry;
  asm volatile(
      "pushl %%ebp\n\tpushw %%es\n\t"
      "movw %%cx, %%es\n\t"
      "int %[vector]\n\t"
      "movw %%es, %%cx\n\t"
      "popw %%es\n\tpopl %%ebp"
      : "+a"(ax), "+b"(bx), "+c"(es), "=@ccc"(carry)
      : [vector] "i"(BiosVector::System)
      : "memory", "edx", "esi", "edi");
  if (carry || (es == 0 && bx == 0)) return false;
  for (uint8_t i = 0; i < count; ++i) out[i] = FarPeek8(es, static_cast<uint16_t>(bx + i));
  return true;
}

void PcInt14(PcRegisters* registers) {
  DosRegisters r;
  r.ax = registers->ax;
  r.bx = registers->bx;
  r.cx = registers->cx;
  r.dx = registers->dx;
  r.di = NearOffset(registers->esDi);  // ES is the data segment already
  DosInterrupt<BiosVector::Serial>(r);
  registers->ax = r.ax;
  registers->bx = r.bx;
  registers->cx = r.cx;
  registers->dx = r.dx;
}

void PcReleaseTimeSlice() {
  DosRegisters os2;
  os2.ax = kOs2ReleaseSlice;
  DosInterrupt<BiosVector::System>(os2);
  DosRegisters windows;
  windows.ax = kReleaseTimeSlice;
  DosInterrupt<BiosVector::Multiplex>(windows);
}
