// The transfer record as the converter writes it: 102 bytes, little-endian, texts stored
// with their capacity (a length byte, then the capacity's number of character bytes).
#pragma once

#include <cstddef>
#include <cstdint>

namespace TransferRecordLayout {
constexpr size_t kSize = 102;

constexpr size_t kUpFlag = 0;
constexpr size_t kPathLength = 1;
constexpr size_t kPathChars = 2;
constexpr uint8_t kPathCapacity = 80;
constexpr size_t kNameLength = 82;
constexpr size_t kNameChars = 83;
constexpr uint8_t kNameCapacity = 12;
constexpr size_t kCps = 95;
constexpr size_t kBytes = 97;
constexpr size_t kErrorFlag = 101;

static_assert(kPathChars + kPathCapacity == kNameLength, "path field ends where name starts");
static_assert(kNameChars + kNameCapacity == kCps, "name field ends where cps starts");
static_assert(kErrorFlag + 1 == kSize, "error flag is the last byte");
}  // namespace TransferRecordLayout
