// Software interrupts into DOS and the BIOS with a block of 16-bit registers. ES stays
// equal to DS; the callers that need ES from a service save it themselves.
#pragma once

#include <stdint.h>

struct DosRegisters {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
};

// Calls interrupt `Vector` with the registers in `r`, which receive the registers after
// the call; returns the carry flag. EBP is saved around the call because some BIOSes
// change it.
template <uint8_t Vector>
inline bool DosInterrupt(DosRegisters& r) {
  bool carry;
  asm volatile("pushl %%ebp\n\tint %[vector]\n\tpopl %%ebp"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di),
                 "=@ccc"(carry)
               : [vector] "i"(Vector)
               : "memory");
  return carry;
}

// A near data pointer as the 16-bit offset that DOS takes in DX, DI or SI.
inline uint16_t NearOffset(const void* pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

namespace BiosVector {
constexpr uint8_t Video = 0x10;
constexpr uint8_t Serial = 0x14;
constexpr uint8_t System = 0x15;
constexpr uint8_t Dos = 0x21;
constexpr uint8_t Multiplex = 0x2F;
}  // namespace BiosVector

// The DOS function in AH; `al` goes into AL.
constexpr uint16_t DosFunction(uint8_t ah, uint8_t al = 0) {
  return static_cast<uint16_t>((ah << 8) | al);
}
