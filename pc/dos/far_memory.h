// Reading and writing memory outside the data segment (video memory, the BIOS data area,
// the interrupt vector table, the BIOS ROM). The compiled code needs ES = DS at all times,
// so far memory is reached through FS only, which the compiler never uses.
#pragma once

#include <stdint.h>

inline uint8_t FarPeek8(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "rm"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

inline uint16_t FarPeek16(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0"
               : "=r"(value)
               : "rm"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

inline void FarPoke8(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("movw %0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "rm"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value)
               : "memory");
}

inline void FarPoke16(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %0, %%fs\n\tmovw %2, %%fs:(%1)"
               :
               : "rm"(segment), "r"(static_cast<uint32_t>(offset)), "r"(value)
               : "memory");
}

// Fills `count` words from `offset` with `value`.
inline void FarFill16(uint16_t segment, uint16_t offset, uint16_t value, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i)
    FarPoke16(segment, static_cast<uint16_t>(offset + 2 * i), value);
}

// Copies `count` words inside one far segment, upwards (for scrolling up).
inline void FarMoveDown16(uint16_t segment, uint16_t to, uint16_t from, uint16_t count) {
  // DS and ES point at the far segment only inside this block; no compiled code runs
  // meanwhile, and interrupt entries load their own segments.
  uint32_t di = to, si = from, cx = count;
  asm volatile(
      "pushw %%ds\n\tpushw %%es\n\t"
      "movw %3, %%ds\n\tmovw %3, %%es\n\t"
      "cld\n\trep movsw\n\t"
      "popw %%es\n\tpopw %%ds"
      : "+D"(di), "+S"(si), "+c"(cx)
      : "r"(segment)
      : "memory");
}
