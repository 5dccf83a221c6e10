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
