// Little-endian field access in byte records.
#pragma once

#include <stddef.h>
#include <stdint.h>

inline uint8_t GetU8(const uint8_t* record, size_t offset) {
  return record[offset];
}
inline void SetU8(uint8_t* record, size_t offset, uint8_t value) {
  record[offset] = value;
}

inline uint16_t GetU16(const uint8_t* record, size_t offset) {
  return static_cast<uint16_t>(record[offset] | (record[offset + 1] << 8));
}
inline void SetU16(uint8_t* record, size_t offset, uint16_t value) {
  record[offset] = static_cast<uint8_t>(value);
  record[offset + 1] = static_cast<uint8_t>(value >> 8);
}
inline int16_t GetI16(const uint8_t* record, size_t offset) {
  return static_cast<int16_t>(GetU16(record, offset));
}
inline void SetI16(uint8_t* record, size_t offset, int16_t value) {
  SetU16(record, offset, static_cast<uint16_t>(value));
}
inline uint32_t GetU32(const uint8_t* record, size_t offset) {
  return static_cast<uint32_t>(GetU16(record, offset)) |
         (static_cast<uint32_t>(GetU16(record, offset + 2)) << 16);
}
inline void SetU32(uint8_t* record, size_t offset, uint32_t value) {
  SetU16(record, offset, static_cast<uint16_t>(value));
  SetU16(record, offset + 2, static_cast<uint16_t>(value >> 16));
}
inline int32_t GetI32(const uint8_t* record, size_t offset) {
  return static_cast<int32_t>(GetU32(record, offset));
}
inline void SetI32(uint8_t* record, size_t offset, int32_t value) {
  SetU32(record, offset, static_cast<uint32_t>(value));
}
// Eight bytes as one number: the compiler makes each a single load or store where the
// machine has one, so loops over text can take it eight characters a step.
inline uint64_t GetU64(const uint8_t* record, size_t offset) {
  return static_cast<uint64_t>(GetU32(record, offset)) |
         (static_cast<uint64_t>(GetU32(record, offset + 4)) << 32);
}
inline void SetU64(uint8_t* record, size_t offset, uint64_t value) {
  SetU32(record, offset, static_cast<uint32_t>(value));
  SetU32(record, offset + 4, static_cast<uint32_t>(value >> 32));
}

// Copies `count` bytes (ranges that do not overlap): from eight on, eight a step, the
// last eight overlapping the step before, so that no loop runs to the odd end; below eight
// one at a time. For texts of some length; a short one costs its length either way.
inline void CopyBytes(uint8_t* to, const uint8_t* from, size_t count) {
  if (count < 8) {
    for (size_t i = 0; i < count; ++i) to[i] = from[i];
    return;
  }
  const uint64_t last = GetU64(from + count - 8, 0);
  for (size_t at = 0; at + 8 < count; at += 8) SetU64(to + at, 0, GetU64(from + at, 0));
  SetU64(to + count - 8, 0, last);
}
