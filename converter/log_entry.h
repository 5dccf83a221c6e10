// One usable line of the transfer log.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// How the line's first character compares with the up and down codes.
enum class EntryKind : uint8_t { Up, Down, Error };

constexpr uint8_t kFilePathCapacity = 80;
constexpr uint8_t kFileNameCapacity = 12;
// Speeds above this are recorded as this.
constexpr int32_t kCpsCeiling = 49500;

struct LogEntry {
  EntryKind Kind = EntryKind::Error;
  int32_t Bytes = 0;
  int32_t RawCps = 0;
  uint16_t Cps = 0;
  ShortString<kFilePathCapacity> FilePath;
  ShortString<kFileNameCapacity> FileName;
};
