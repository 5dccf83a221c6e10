// Tests on eight bytes at once, taken as one little-endian number (GetU64), so that a
// search over text can pass eight characters a step where none of them is wanted.
#pragma once

#include <stdint.h>

#include "runtime/bytes.h"

constexpr uint64_t kEveryByte = 0x0101010101010101u;
constexpr uint64_t kEveryTopBit = 0x8080808080808080u;

// Some byte of the eight is below `limit` (at most 80h): the borrow of the subtraction
// reaches the top bit of the first such byte, and bytes at 80h and up count for nothing.
inline bool HasByteBelow(uint64_t word, uint8_t limit) {
  return ((word - kEveryByte * limit) & ~word & kEveryTopBit) != 0;
}

// Some byte of the eight is `value`.
inline bool HasByte(uint64_t word, uint8_t value) {
  return HasByteBelow(word ^ (kEveryByte * value), 1);
}
