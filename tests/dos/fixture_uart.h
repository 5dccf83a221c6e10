// COM1's UART as the DOS test programs drive it (the UART probe, the answering step and
// the state snapshot): its registers and interrupt with the datasheets' literal values,
// polled sending and bounded waits on the BIOS tick count. Only the pc/ primitives are used, so the
// same code runs on the simulated PC and on DOS.
#pragma once

#include <stdint.h>

#include "pc/cpu.h"

namespace FixtureUart {

constexpr uint16_t kBase = 0x3F8;  // COM1

// Register offsets (8250/16450/16550A datasheets).
constexpr uint16_t kData = 0;  // RBR / THR, DLL with DLAB
constexpr uint16_t kIer = 1;   // DLM with DLAB
constexpr uint16_t kIir = 2;   // FCR when written
constexpr uint16_t kLcr = 3;
constexpr uint16_t kMcr = 4;
constexpr uint16_t kLsr = 5;
constexpr uint16_t kMsr = 6;
constexpr uint16_t kScr = 7;

constexpr uint8_t kLcrDlab = 0x80;
constexpr uint8_t kLcr8N1 = 0x03;
constexpr uint8_t kMcrDtrRts = 0x03;
constexpr uint8_t kMcrDtrRtsOut2 = 0x0B;
constexpr uint8_t kIerThre = 0x02;
constexpr uint8_t kLsrDr = 0x01;
constexpr uint8_t kLsrThre = 0x20;
constexpr uint8_t kLsrTemt = 0x40;
constexpr uint8_t kMsrDcd = 0x80;

// COM1's interrupt (IRQ 4) and the 8259A pair (command and mask ports, the non-specific
// end of interrupt); IRQ 3's vector too, COM2's.
constexpr uint8_t kIrq4Vector = 0x0C;
constexpr uint8_t kIrq3Vector = 0x0B;
constexpr uint8_t kIrq4Bit = 0x10;
constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicMask = 0x21;
constexpr uint16_t kSecondPicMask = 0xA1;
constexpr uint8_t kEndOfInterrupt = 0x20;

// The divisor latch's clock: 1.8432 MHz / 16.
constexpr uint32_t kDivisorClock = 115200;

// Bounded waits count BIOS ticks, 18.2 a second.
constexpr uint32_t kTicksPerSecond = 18;

inline uint8_t In(uint16_t offset) {
  return PcPortIn(static_cast<uint16_t>(kBase + offset));
}

inline void Out(uint16_t offset, uint8_t value) {
  PcPortOut(static_cast<uint16_t>(kBase + offset), value);
}

inline bool Elapsed(uint32_t since, uint32_t ticks) {
  return PcBiosTicks() - since >= ticks;
}

inline void Pause(uint32_t ticks) {
  uint32_t start = PcBiosTicks();
  while (!Elapsed(start, ticks)) {
  }
}

// Sets the divisor for `baud` and 8N1.
inline void SetRate(uint32_t baud) {
  uint16_t divisor = static_cast<uint16_t>(kDivisorClock / baud);
  Out(kLcr, kLcrDlab);
  Out(kData, static_cast<uint8_t>(divisor));
  Out(kIer, static_cast<uint8_t>(divisor >> 8));
  Out(kLcr, kLcr8N1);
}

// Sends one byte without interrupts; false when the holding register stays full for
// `ticks`.
inline bool SendPolled(uint8_t value, uint32_t ticks) {
  uint32_t start = PcBiosTicks();
  while ((In(kLsr) & kLsrThre) == 0) {
    if (Elapsed(start, ticks)) return false;
  }
  Out(kData, value);
  return true;
}

}  // namespace FixtureUart
