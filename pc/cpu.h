// CPU and PC hardware: I/O ports, the interrupt flag, interrupt vectors, BIOS data and
// services, and the release of the time slice.
#pragma once

#include <stdint.h>

uint8_t PcPortIn(uint16_t port);
void PcPortOut(uint16_t port, uint8_t value);

// Clears the interrupt flag; returns whether it was set before.
bool PcInterruptsOff();
void PcInterruptsRestore(bool wereOn);

// An interrupt vector as an opaque value, so that an old vector can be saved and put back.
using PcVector = uint32_t;
using PcInterruptHandler = void (*)();

PcVector PcGetVector(uint8_t number);
void PcSetVector(uint8_t number, PcVector vector);
// A vector that enters `handler` with interrupts off, as after a hardware interrupt. There
// are kPcHandlerEntries entries; the same handler keeps its entry, and with every entry in
// use the result is 0.
constexpr uint8_t kPcHandlerEntries = 8;
PcVector PcMakeVector(PcInterruptHandler handler);

// The BIOS timer tick count at 0040:006C.
uint32_t PcBiosTicks();

// The BIOS model byte at F000:FFFE.
uint8_t PcBiosModelByte();

// Interrupt 15h function C0h: copies the first `count` bytes of the system configuration
// table into `out`; false when the BIOS has none.
bool PcSystemConfigTable(uint8_t* out, uint8_t count);

// The halves of a 16-bit register: AH and AL of AX, and so on.
constexpr uint8_t PcHighByte(uint16_t word) {
  return static_cast<uint8_t>(word >> 8);
}
constexpr uint8_t PcLowByte(uint16_t word) {
  return static_cast<uint8_t>(word);
}

// Register block of an interrupt 14h call. `esDi` is the buffer that ES:DI points at.
struct PcRegisters {
  uint16_t ax;
  uint16_t bx;
  uint16_t cx;
  uint16_t dx;
  void* esDi;
};

void PcInt14(PcRegisters* registers);

// Gives the rest of the time slice to a multitasker (interrupt 15h AX=1000h, then
// interrupt 2Fh AX=1680h); a plain yield where no multitasker runs.
void PcReleaseTimeSlice();
