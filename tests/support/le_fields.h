// Little-endian fields of the host's records: numbers of two and four bytes and length-
// prefixed texts, read from and written into the records' bytes at given offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline uint16_t U16At(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}
inline int16_t I16At(const std::string& bytes, size_t offset) {
  return static_cast<int16_t>(U16At(bytes, offset));
}
inline int32_t I32At(const std::string& bytes, size_t offset) {
  return static_cast<int32_t>(U16At(bytes, offset) | (uint32_t{U16At(bytes, offset + 2)} << 16));
}
// A text field: its length byte and that many characters.
inline std::string TextAt(const std::string& bytes, size_t offset) {
  return bytes.substr(offset + 1, static_cast<uint8_t>(bytes[offset]));
}

inline void PutU16(uint8_t* bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}
inline void PutU16(std::string& bytes, size_t offset, uint16_t value) {
  PutU16(reinterpret_cast<uint8_t*>(&bytes[0]), offset, value);
}
inline void PutI32(uint8_t* bytes, size_t offset, int32_t value) {
  uint32_t all = static_cast<uint32_t>(value);
  PutU16(bytes, offset, static_cast<uint16_t>(all & 0xFFFF));
  PutU16(bytes, offset + 2, static_cast<uint16_t>(all >> 16));
}
inline void PutI32(std::string& bytes, size_t offset, int32_t value) {
  PutI32(reinterpret_cast<uint8_t*>(&bytes[0]), offset, value);
}
// A text field: its length byte, then the characters.
inline void PutText(uint8_t* bytes, size_t offset, const std::string& text) {
  bytes[offset] = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size(); ++i) bytes[offset + 1 + i] = static_cast<uint8_t>(text[i]);
}
